#pragma once
#include <memory>
#include <vector>

#include "platform/engine/ComponentType.h"
#include "platform/engine/Math.h"
#include "platform/physics/Collider.h"

namespace physics {

// A mesh: with `convex`, the convex hull of its vertices (may move with a body);
// otherwise a triangle mesh, static geometry only.
class MeshCollider : public Collider {
 public:
  std::vector<engine::Vec3> vertices;  // in the object's frame
  std::vector<int> triangles;          // three vertex indices per triangle (concave mesh)
  bool convex = true;

  static void Describe(engine::TypeBuilder<MeshCollider>& t);
  std::unique_ptr<btCollisionShape> BuildShape(engine::Vec3 scale) const override;
  bool staticOnly() const override { return !convex; }
  float Volume(engine::Vec3 scale) const override;
};

}  // namespace physics
