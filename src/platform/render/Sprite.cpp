/*
 * Makes sprites from textures and converts them to and from scene data. Reading checks the asset
 * name before loading, and the path then becomes the sprite's name, which is what writing gives
 * back.
 */
#include "platform/render/Sprite.h"

#include "platform/engine/AssetService.h"

namespace render {

SpriteRef Sprite::Load(const std::string& path) { return FromTexture(Texture::Load(path), path); }

SpriteRef Sprite::FromTexture(TextureRef texture, std::string name) {
  auto s = std::make_shared<Sprite>();
  s->texture = std::move(texture);
  s->name = std::move(name);
  return s;
}

engine::Vec2 Sprite::size() const {
  // Without a texture or a positive scale the sprite counts as 1 x 1 unit, which also avoids
  // dividing by 0. Otherwise 200 x 100 pixels at 100 per unit make 2 x 1.
  if (!texture || pixelsPerUnit <= 0) return {1, 1};
  return {float(texture->width) / pixelsPerUnit, float(texture->height) / pixelsPerUnit};
}

}  // namespace render

namespace engine {

std::string FieldTraits<render::SpriteRef>::Read(const nlohmann::json& v, render::SpriteRef& out, RefResolver& r) {
  if (v.is_null()) {
    out.reset();
    return {};
  }
  if (v.is_string()) {
    if (std::string why = AssetService::CheckName(v.get<std::string>()); !why.empty()) return why;
    out = render::Sprite::Load(v.get<std::string>());
    return {};
  }
  if (v.is_object() && v.contains("texture") && v["texture"].is_string()) {
    // Scale and pivot are parsed before anything is loaded, so a bad value returns its error with
    // `out` untouched. They are applied only when present; otherwise the new sprite keeps its
    // defaults.
    float pixelsPerUnit = 0;
    if (v.contains("pixelsPerUnit")) {
      if (auto e = FieldTraits<float>::Read(v["pixelsPerUnit"], pixelsPerUnit, r); !e.empty())
        return "pixelsPerUnit: " + e;
    }
    Vec2 pivot;
    if (v.contains("pivot")) {
      if (auto e = FieldTraits<Vec2>::Read(v["pivot"], pivot, r); !e.empty()) return "pivot: " + e;
    }
    if (std::string why = AssetService::CheckName(v["texture"].get<std::string>()); !why.empty())
      return "texture: " + why;
    out = render::Sprite::Load(v["texture"].get<std::string>());
    if (v.contains("pixelsPerUnit")) out->pixelsPerUnit = pixelsPerUnit;
    if (v.contains("pivot")) out->pivot = pivot;
    return {};
  }
  return TypeError("texture path or {texture, pixelsPerUnit, pivot}", v);
}

nlohmann::json FieldTraits<render::SpriteRef>::Write(const render::SpriteRef& s) {
  return s ? nlohmann::json(s->name) : nlohmann::json(nullptr);
}

}  // namespace engine
