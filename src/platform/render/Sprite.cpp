#include "platform/render/Sprite.h"

namespace render {

SpriteRef Sprite::Load(const std::string& path) { return FromTexture(Texture::Load(path), path); }

SpriteRef Sprite::FromTexture(TextureRef texture, std::string name) {
  auto s = std::make_shared<Sprite>();
  s->texture = std::move(texture);
  s->name = std::move(name);
  return s;
}

engine::Vec2 Sprite::size() const {
  if (!texture || pixelsPerUnit <= 0) return {1, 1};
  return {float(texture->width) / pixelsPerUnit, float(texture->height) / pixelsPerUnit};
}

}  // namespace render

namespace engine {

std::string FieldTraits<render::SpriteRef>::Read(const nlohmann::json& v, render::SpriteRef& out, RefResolver&) {
  if (v.is_null()) { out.reset(); return {}; }
  if (v.is_string()) { out = render::Sprite::Load(v.get<std::string>()); return {}; }
  if (v.is_object() && v.contains("texture") && v["texture"].is_string()) {
    out = render::Sprite::Load(v["texture"].get<std::string>());
    if (v.contains("pixelsPerUnit") && v["pixelsPerUnit"].is_number()) out->pixelsPerUnit = v["pixelsPerUnit"].get<float>();
    if (v.contains("pivot") && v["pivot"].is_array() && v["pivot"].size() == 2)
      out->pivot = {v["pivot"][0].get<float>(), v["pivot"][1].get<float>()};
    return {};
  }
  return TypeError("texture path or {texture, pixelsPerUnit, pivot}", v);
}

nlohmann::json FieldTraits<render::SpriteRef>::Write(const render::SpriteRef& s) {
  return s ? nlohmann::json(s->name) : nlohmann::json(nullptr);
}

}  // namespace engine
