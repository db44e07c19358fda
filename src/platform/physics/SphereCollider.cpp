/*
 * Turns a radius and a world scale into a Bullet sphere shape and a volume. Both use the largest
 * absolute scale component, so an uneven scale still gives a true sphere.
 */
#include "platform/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/physics/WorldImpl.h"

namespace physics {

namespace {
float MaxAxis(engine::Vec3 s) { return std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}); }
}  // namespace

void SphereCollider::Describe(engine::TypeBuilder<SphereCollider>& t) {
  t.Base<Collider>().Field("radius", &SphereCollider::radius);
}

std::unique_ptr<btCollisionShape> SphereCollider::BuildShape(engine::Vec3 scale) const {
  float r = radius * MaxAxis(scale);
  // The negated comparisons also refuse NaN. Radius 0.5 at scale (1, -3, 2) passes with r = 1.5.
  if (!(radius > 0) || !std::isfinite(r) || !(r > 0)) {
    engine::Log::Error(Where("SphereCollider: refused a radius that is not positive", object()));
    return nullptr;
  }
  return std::make_unique<btSphereShape>(r);
}

float SphereCollider::Volume(engine::Vec3 scale) const {
  float r = radius * MaxAxis(scale);
  return 4.0f / 3.0f * engine::kPi * r * r * r;
}

RG_COMPONENT(SphereCollider)

}  // namespace physics
