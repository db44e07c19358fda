/*
 * Watches the object's own x rotation every frame and, past the break angle, sets the hinge's
 * break force to zero once.
 */
#include "props/HingJointCheck.h"

#include <cmath>

#include "platform/engine/Object.h"
#include "platform/physics/HingeJoint.h"

RG_COMPONENT(HingJointCheck)

void HingJointCheck::Describe(engine::TypeBuilder<HingJointCheck>& t) {
  t.Field("isJointBroke", &HingJointCheck::isJointBroke).Field("_joint", &HingJointCheck::_joint);
}

void HingJointCheck::Awake() { _joint.Reset(object().GetComponent<physics::HingeJoint>()); }

void HingJointCheck::Update() {
  if (isJointBroke) return;
  // Brings the angle into 0 to 360 for PastBreakAngle: -30 becomes 330 and holds, -50 becomes 310
  // and breaks.
  float x = std::fmod(object().localEulerAngles().x, 360.0f);
  if (x < 0) x += 360;
  if (!PastBreakAngle(x)) return;
  isJointBroke = true;
  if (physics::HingeJoint* j = _joint.get()) j->breakForce = 0;
}
