/*
 * Turns a limb's strengths and limp flag into drive values on its joint. The setters and Awake end
 * in Apply, which scales the springs and dampers, writes the drives and remembers the strengths
 * used. FixedUpdate compares against those remembered values to catch fields written directly.
 */
#include "platform/kit/LimbJoint.h"

#include <cmath>

#include "platform/engine/Object.h"
#include "platform/physics/ConfigurableJoint.h"
#include "platform/physics/Rigidbody.h"

namespace kit {

namespace {
// Negative, NaN and infinite values all become 0, so no such number reaches a drive.
float Sane(float v) { return std::isfinite(v) && v > 0 ? v : 0; }
}  // namespace

void LimbJoint::Describe(engine::TypeBuilder<LimbJoint>& t) {
  t.Field("strength", &LimbJoint::strength)
      .Field("positionStrength", &LimbJoint::positionStrength)
      .Field("isLimp", &LimbJoint::isLimp)
      .Field("spring", &LimbJoint::spring)
      .Field("damper", &LimbJoint::damper)
      .Field("positionSpring", &LimbJoint::positionSpring)
      .Field("positionDamper", &LimbJoint::positionDamper)
      .Field("joint", &LimbJoint::joint);
}
RG_COMPONENT(LimbJoint)

void LimbJoint::Awake() {
  if (!joint) joint.Reset(object().GetComponent<physics::ConfigurableJoint>());
  Apply();
}

void LimbJoint::FixedUpdate() {
  // Only the strengths and the limp flag are watched; a changed spring or damper waits for the
  // next Apply.
  if (effectiveStrength() != appliedStrength_ || effectivePositionStrength() != appliedPosition_) Apply();
}

void LimbJoint::SetStrength(float value) {
  strength = Sane(value);
  Apply();
}

void LimbJoint::SetPositionStrength(float value) {
  positionStrength = Sane(value);
  Apply();
}

void LimbJoint::MarkLimp(bool limp) {
  isLimp = limp;
  Apply();
}

physics::Rigidbody* LimbJoint::body() const { return object().GetComponent<physics::Rigidbody>(); }

void LimbJoint::Apply() {
  float s = Sane(effectiveStrength()), p = Sane(effectivePositionStrength());
  // A limb at rest sleeps; changed drives must reach it.
  if (effectiveStrength() != appliedStrength_ || effectivePositionStrength() != appliedPosition_)
    if (physics::Rigidbody* b = body())
      if (b->isActiveAndEnabled() && b->IsSleeping()) b->WakeUp();
  // Recorded after the wake-up test, which needs the old values, and before the joint check, so a
  // limb without a joint doesn't count as changed at every step.
  appliedStrength_ = effectiveStrength();
  appliedPosition_ = effectivePositionStrength();
  physics::ConfigurableJoint* j = joint.get();
  if (!j) return;
  // With spring 1000, damper 40 and strength 0.5 the drive gets 500 and 20; the force limit stays
  // infinite, so slackness comes from the zeroed spring and damper alone.
  physics::JointDrive angular{Sane(spring) * s, Sane(damper) * s, engine::kInfinity};
  j->angularXDrive = angular;
  j->angularYZDrive = angular;
  j->slerpDrive = angular;
  physics::JointDrive linear{Sane(positionSpring) * p, Sane(positionDamper) * p, engine::kInfinity};
  j->xDrive = linear;
  j->yDrive = linear;
  j->zDrive = linear;
}

}  // namespace kit
