#pragma once
// How a surface looks: a colour, an optional texture with offset and scale, and
// whether it is lit. Materials are shared: every renderer holding the same
// MaterialRef changes with it (a scrolling belt moves `mainTextureOffset` of the
// one material its renderers share).
//
// In scene data a material is a name text: the shared material of that name
// (created white on first use), or an object
//   {"name": "Belt", "color": [r, g, b, a], "texture": "textures/belt.png",
//    "offset": [u, v], "scale": [u, v], "lit": true}
// which defines (or updates) the shared material of that name.
#include <memory>
#include <string>

#include "platform/engine/FieldTraits.h"
#include "platform/render/Texture.h"

namespace render {

class Material;
using MaterialRef = std::shared_ptr<Material>;

class Material {
 public:
  std::string name;
  engine::Color color = engine::Color::White();
  TextureRef mainTexture;  // null: colour alone
  engine::Vec2 mainTextureOffset;
  engine::Vec2 mainTextureScale{1, 1};
  // Lit by the directional light; unlit surfaces show their colour as is.
  bool lit = true;

  // A new, unshared material.
  static MaterialRef Create(std::string name, engine::Color color = engine::Color::White());
  // The shared material of `name`, created (white) on first use.
  static MaterialRef Shared(const std::string& name);
  // A copy that no one else holds (a renderer's own material).
  MaterialRef Clone() const;
  // Forgets every shared material (tests, scene reloads of content).
  static void ClearShared();
};

}  // namespace render

namespace engine {
template <>
struct FieldTraits<render::MaterialRef> {
  static const char* Name() { return "material (name or {name, color, texture, offset})"; }
  static std::string Read(const nlohmann::json& v, render::MaterialRef& out, RefResolver&);
  static nlohmann::json Write(const render::MaterialRef& m);
};
}  // namespace engine
