#pragma once
#include <memory>

#include "platform/engine/ComponentType.h"
#include "platform/engine/Math.h"
#include "platform/physics/Collider.h"

namespace physics {

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;  // must be > 0; scaled by the largest axis of the world scale

  static void Describe(engine::TypeBuilder<SphereCollider>& t);
  std::unique_ptr<btCollisionShape> BuildShape(engine::Vec3 scale) const override;
  float Volume(engine::Vec3 scale) const override;
};

}  // namespace physics
