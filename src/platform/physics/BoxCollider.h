#pragma once
#include <memory>

#include "platform/engine/ComponentType.h"
#include "platform/engine/Math.h"
#include "platform/physics/Collider.h"

namespace physics {

class BoxCollider : public Collider {
 public:
  engine::Vec3 size{1, 1, 1};  // full size on each axis; every axis must be > 0

  static void Describe(engine::TypeBuilder<BoxCollider>& t);
  std::unique_ptr<btCollisionShape> BuildShape(engine::Vec3 scale) const override;
  float Volume(engine::Vec3 scale) const override;
};

}  // namespace physics
