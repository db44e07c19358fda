/*
 * Supplies the capsule shape and its volume to the collider base. Both start from the same scaled
 * radius and height, so mass distribution and collision shape agree on the dimensions.
 */
#include "platform/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/physics/WorldImpl.h"

namespace physics {

namespace {
// Radius and total height at `scale`: the height follows the capsule's axis, the
// radius the larger of the other two axes.
void Scaled(const CapsuleCollider& c, engine::Vec3 scale, float& r, float& h) {
  float s[3] = {std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
  int d = std::clamp(c.direction, 0, 2);
  // The modulo picks the two other axes: for direction 1 these are z (2) and x (0).
  float across = std::max(s[(d + 1) % 3], s[(d + 2) % 3]);
  r = c.radius * across;
  // Never shorter than its two caps: radius 0.5, height 2 and scale (3, 1, 1) give r = 1.5 and h =
  // 3, a sphere.
  h = std::max(c.height * s[d], 2 * r);
}
}  // namespace

void CapsuleCollider::Describe(engine::TypeBuilder<CapsuleCollider>& t) {
  t.Base<Collider>()
      .Field("radius", &CapsuleCollider::radius)
      .Field("height", &CapsuleCollider::height)
      .Field("direction", &CapsuleCollider::direction);
}

std::unique_ptr<btCollisionShape> CapsuleCollider::BuildShape(engine::Vec3 scale) const {
  float r, h;
  Scaled(*this, scale, r, h);
  // A height of 0 is accepted, as the scaled height is raised to the sphere's; the negated
  // comparisons also refuse NaN.
  if (!(radius > 0) || !(height >= 0) || !std::isfinite(r) || !std::isfinite(h) || !(r > 0)) {
    engine::Log::Error(Where("CapsuleCollider: refused a radius or height that is not positive", object()));
    return nullptr;
  }
  if (direction < 0 || direction > 2)
    engine::Log::Warning(Where("CapsuleCollider: direction outside 0..2, clamped", object()));
  // Bullet wants the length between the cap centres: radius 0.5 and height 2 leave 1.
  float cyl = h - 2 * r;
  switch (std::clamp(direction, 0, 2)) {
    case 0: return std::make_unique<btCapsuleShapeX>(r, cyl);
    case 2: return std::make_unique<btCapsuleShapeZ>(r, cyl);
    default: return std::make_unique<btCapsuleShape>(r, cyl);
  }
}

float CapsuleCollider::Volume(engine::Vec3 scale) const {
  float r, h;
  Scaled(*this, scale, r, h);
  // A cylinder plus two half spheres, which together make one full sphere.
  return engine::kPi * r * r * (h - 2 * r) + 4.0f / 3.0f * engine::kPi * r * r * r;
}

RG_COMPONENT(CapsuleCollider)

}  // namespace physics
