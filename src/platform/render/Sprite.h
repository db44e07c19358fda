#pragma once
// An image to draw in the world (SpriteRenderer) or in the UI (Image): a texture
// and its pivot; its world size is its pixel size / pixelsPerUnit.
//
// In scene data a sprite is a texture path text ("textures/hand.png"), or
// {"texture": path, "pixelsPerUnit": 100, "pivot": [0.5, 0.5]}.
#include <memory>
#include <string>

#include "platform/engine/FieldTraits.h"
#include "platform/render/Texture.h"

namespace render {

struct Sprite;
using SpriteRef = std::shared_ptr<Sprite>;

struct Sprite {
  TextureRef texture;
  engine::Vec2 pivot{0.5f, 0.5f};
  float pixelsPerUnit = 100;
  std::string name;

  // A sprite of a texture file (placeholder and one log line when missing).
  static SpriteRef Load(const std::string& path);
  static SpriteRef FromTexture(TextureRef texture, std::string name = {});
  // World size of the sprite (pixels / pixelsPerUnit).
  engine::Vec2 size() const;
};

}  // namespace render

namespace engine {
template <>
struct FieldTraits<render::SpriteRef> {
  static const char* Name() { return "sprite (texture path)"; }
  static std::string Read(const nlohmann::json& v, render::SpriteRef& out, RefResolver&);
  static nlohmann::json Write(const render::SpriteRef& s);
};
}  // namespace engine
