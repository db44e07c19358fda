/*
 * Supplies the box shape and its volume to the collider base, both from size times world scale.
 * Mirrored scales count by their absolute value.
 */
#include "platform/physics/BoxCollider.h"

#include <cmath>

#include "platform/engine/Log.h"
#include "platform/physics/WorldImpl.h"

namespace physics {

void BoxCollider::Describe(engine::TypeBuilder<BoxCollider>& t) {
  t.Base<Collider>().Field("size", &BoxCollider::size);
}

std::unique_ptr<btCollisionShape> BoxCollider::BuildShape(engine::Vec3 scale) const {
  engine::Vec3 s = engine::Scale(size, scale);
  s = {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
  // The raw size is tested too, since the absolute value would hide a negative one; the negated
  // comparisons also refuse NaN.
  if (!(size.x > 0 && size.y > 0 && size.z > 0) || !Finite(s) || !(s.x > 0 && s.y > 0 && s.z > 0)) {
    engine::Log::Error(Where("BoxCollider: refused a size that is not positive on every axis", object()));
    return nullptr;
  }
  // Bullet takes half extents: a size of 2 becomes 1.
  return std::make_unique<btBoxShape>(ToBt(s * 0.5f));
}

float BoxCollider::Volume(engine::Vec3 scale) const {
  engine::Vec3 s = engine::Scale(size, scale);
  return std::fabs(s.x * s.y * s.z);
}

RG_COMPONENT(BoxCollider)

}  // namespace physics
