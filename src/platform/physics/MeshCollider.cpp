/*
 * Builds the Bullet shape for a mesh collider, either a convex hull of the vertices or an indexed
 * triangle mesh. Bad input is logged and gives a null shape, so callers must handle null. Scale is
 * baked into the points, so a new scale needs a new shape.
 */
#include "platform/physics/MeshCollider.h"

#include <BulletCollision/CollisionShapes/btTriangleMesh.h>

#include "platform/engine/Log.h"
#include "platform/physics/WorldImpl.h"

namespace physics {

namespace {
// A triangle-mesh shape that owns its mesh.
struct MeshHolder {
  std::unique_ptr<btTriangleMesh> mesh;
};
// MeshHolder comes first among the bases because bases are built in order and destroyed in
// reverse. The Bullet shape keeps a plain pointer to the mesh, so the mesh must exist before it
// and outlive it.
class OwnedMeshShape : private MeshHolder, public btBvhTriangleMeshShape {
 public:
  explicit OwnedMeshShape(std::unique_ptr<btTriangleMesh> m)
      : MeshHolder{std::move(m)}, btBvhTriangleMeshShape(MeshHolder::mesh.get(), true) {}
};
}  // namespace

void MeshCollider::Describe(engine::TypeBuilder<MeshCollider>& t) {
  t.Base<Collider>()
      .Field("vertices", &MeshCollider::vertices)
      .Field("triangles", &MeshCollider::triangles)
      .Field("convex", &MeshCollider::convex);
}

std::unique_ptr<btCollisionShape> MeshCollider::BuildShape(engine::Vec3 scale) const {
  for (auto& v : vertices)
    if (!Finite(v)) {
      engine::Log::Error(Where("MeshCollider: refused a vertex that is not finite", object()));
      return nullptr;
    }
  if (convex) {
    if (vertices.size() < 4) {
      engine::Log::Error(Where("MeshCollider: refused a convex mesh with fewer than 4 vertices", object()));
      return nullptr;
    }
    auto hull = std::make_unique<btConvexHullShape>();
    // The false skips a bounds update per point; recalcLocalAabb then does it once for the whole
    // hull.
    for (auto& v : vertices) hull->addPoint(ToBt(engine::Scale(v, scale)), false);
    hull->recalcLocalAabb();
    hull->optimizeConvexHull();
    return hull;
  }
  if (triangles.size() < 3 || triangles.size() % 3 != 0) {
    engine::Log::Error(Where("MeshCollider: refused a mesh whose triangle list is not a multiple of 3", object()));
    return nullptr;
  }
  auto mesh = std::make_unique<btTriangleMesh>();
  for (std::size_t i = 0; i < triangles.size(); i += 3) {
    int a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
    int n = int(vertices.size());
    // With 4 vertices the valid indices are 0 to 3. One bad triangle refuses the whole mesh.
    if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) {
      engine::Log::Error(Where("MeshCollider: refused a triangle with a vertex index out of range", object()));
      return nullptr;
    }
    mesh->addTriangle(ToBt(engine::Scale(vertices[std::size_t(a)], scale)),
                      ToBt(engine::Scale(vertices[std::size_t(b)], scale)),
                      ToBt(engine::Scale(vertices[std::size_t(c)], scale)));
  }
  return std::make_unique<OwnedMeshShape>(std::move(mesh));
}

// Uses the box around the scaled vertices, not the enclosed volume: a span of 1 × 2 × 3 at scale 2
// gives 2 × 4 × 6 = 48, and a flat, axis-aligned mesh gives 0.
float MeshCollider::Volume(engine::Vec3 scale) const {
  if (vertices.empty()) return 0;
  Bounds b{engine::Scale(vertices[0], scale), {}};
  for (auto& v : vertices) b.Encapsulate(engine::Scale(v, scale));
  engine::Vec3 s = b.size();
  return s.x * s.y * s.z;
}

RG_COMPONENT(MeshCollider)

}  // namespace physics
