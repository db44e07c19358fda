/*
 * Gives an object a built-in shape and a material, and works out its world bounds. Both material
 * getters store their result in `material`, so an empty field stays filled after the first call.
 */
#include "platform/render/MeshRenderer.h"

#include <cmath>

#include "platform/engine/ComponentType.h"
#include "platform/engine/Object.h"

namespace render {

void MeshRenderer::Describe(engine::TypeBuilder<MeshRenderer>& t) {
  t.Field("mesh", &MeshRenderer::mesh).Field("material", &MeshRenderer::material);
}
RG_COMPONENT(MeshRenderer)

MaterialRef MeshRenderer::sharedMaterial() {
  if (!material) material = Material::Shared("Default");
  return material;
}

MaterialRef MeshRenderer::ownMaterial() {
  if (!ownsMaterial_) {
    // Cloned only once, so changes made through the copy add up over later calls.
    material = sharedMaterial()->Clone();
    ownsMaterial_ = true;
  }
  return material;
}

engine::Bounds MeshRenderer::bounds() const {
  const engine::Mat4 m = object().localToWorld();
  const engine::Vec3 e = Mesh::Primitive(mesh).extents;
  // The local origin is the shape's centre, so starting there never widens the box.
  engine::Bounds b{m.MultiplyPoint({}), {}};
  // The box around the transformed corners of the shape's local box.
  for (int i = 0; i < 8; ++i)
    b.Encapsulate(m.MultiplyPoint({i & 1 ? e.x : -e.x, i & 2 ? e.y : -e.y, i & 4 ? e.z : -e.z}));
  return b;
}

}  // namespace render
