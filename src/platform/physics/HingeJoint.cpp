/*
 * Builds a Bullet hinge about `axis` and keeps its limits and motor in step with the fields.
 * BuildConstraint creates the hinge and calls UpdateConstraint, which later compares the fields
 * with applied_ and does nothing while they match. Fields are in degrees and are converted to
 * radians on the way to Bullet, and back in angle().
 */
#include "platform/physics/HingeJoint.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <iterator>

#include "platform/engine/Time.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WorldImpl.h"

namespace physics {

using engine::Vec3;

void HingeJoint::Describe(engine::TypeBuilder<HingeJoint>& t) {
  t.Base<Joint>()
      .Field("axis", &HingeJoint::axis)
      .Field("useLimits", &HingeJoint::useLimits)
      .Field("limits", &HingeJoint::limits)
      .Field("useMotor", &HingeJoint::useMotor)
      .Field("motor", &HingeJoint::motor);
}

namespace {
// A basis whose z axis is `axis` (Bullet hinges turn about their frame's z).
btMatrix3x3 BasisWithZ(Vec3 axis) {
  btVector3 z = ToBt(axis.Normalized());
  // A zero axis falls back to x, the default hinge axis.
  if (z.length2() < 0.5f) z = btVector3(1, 0, 0);
  btVector3 x, y;
  btPlaneSpace1(z, x, y);
  return btMatrix3x3(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
}
}  // namespace

btTypedConstraint* HingeJoint::BuildConstraint(Rigidbody& a, Rigidbody* b, Vec3 anchorA, Vec3 anchorB) {
  btTransform frameOther, frameOwn;
  JointFrames(a, b, anchorA, anchorB, BasisWithZ(axis), frameOther, frameOwn);
  auto* h = new btHingeConstraint(b ? *BulletBody(b) : FixedBody(), *BulletBody(a), frameOther, frameOwn);
  constraint_ = h;
  // Forces the settings onto the new hinge even when they equal those given to the previous one.
  appliedValid_ = false;
  UpdateConstraint();
  return h;
}

void HingeJoint::UpdateConstraint() {
  auto* h = static_cast<btHingeConstraint*>(constraint_);
  if (!h) return;
  // The flags become 0 or 1 so that everything compares as floats; the last 0 only fills the
  // array.
  float now[8] = {float(useLimits), limits.min,           limits.max,  limits.bounciness,
                  float(useMotor),  motor.targetVelocity, motor.force, 0};
  // A change test by bits, not by value: a NaN field equals itself here, so it is applied once.
  const auto sameBits = [](float x, float y) {
    return std::bit_cast<std::uint32_t>(x) == std::bit_cast<std::uint32_t>(y);
  };
  if (appliedValid_ && std::equal(std::begin(now), std::end(now), std::begin(applied_), sameBits)) return;
  std::copy(std::begin(now), std::end(now), std::begin(applied_));
  appliedValid_ = true;
  // Without limits, low is set above high, which Bullet takes as no limit.
  if (useLimits)
    h->setLimit(limits.min * engine::kDeg2Rad, limits.max * engine::kDeg2Rad, 0.9f, 0.3f, 1.0f - limits.bounciness);
  else h->setLimit(1, -1);
  // Bullet wants the largest impulse per step, hence force times step length: 10 at 0.02 s gives
  // 0.2.
  h->enableAngularMotor(useMotor, motor.targetVelocity * engine::kDeg2Rad, motor.force * engine::Time::kFixedDelta);
}

float HingeJoint::angle() const {
  auto* h = static_cast<btHingeConstraint*>(constraint_);
  return h ? h->getHingeAngle() * engine::kRad2Deg : 0;
}

RG_COMPONENT(HingeJoint)

}  // namespace physics
