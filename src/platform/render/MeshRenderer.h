#pragma once
// Draws a built-in shape with a material, lit by the scene's directional light.
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderComponent.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace render {

class MeshRenderer : public RenderComponent {
 public:
  // The shape drawn.
  PrimitiveType mesh = PrimitiveType::Box;
  // The shared material; null draws the default white one.
  MaterialRef material;

  static void Describe(engine::TypeBuilder<MeshRenderer>& t);

  // The material shared with every renderer holding it (created if empty).
  MaterialRef sharedMaterial();
  // This renderer's own material: copied from the shared one on first call, so
  // changes affect this renderer alone from then on.
  MaterialRef ownMaterial();
  // World bounds of the shape under the object's transform.
  engine::Bounds bounds() const override;

 private:
  bool ownsMaterial_ = false;
};

}  // namespace render
