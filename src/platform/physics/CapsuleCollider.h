#pragma once
#include <memory>

#include "platform/engine/ComponentType.h"
#include "platform/engine/Math.h"
#include "platform/physics/Collider.h"

namespace physics {

class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;  // must be > 0
  float height = 2;     // total height, caps included; at least 2 × radius is used
  int direction = 1;    // axis of the capsule: 0 x, 1 y, 2 z

  static void Describe(engine::TypeBuilder<CapsuleCollider>& t);
  std::unique_ptr<btCollisionShape> BuildShape(engine::Vec3 scale) const override;
  float Volume(engine::Vec3 scale) const override;
};

}  // namespace physics
