#pragma once
// A hinged prop that comes apart once it has swung more than 40 degrees either
// way from rest: when its local rotation about x lies strictly between 40 and
// 320 degrees, the hinge's break force drops to 0 and the hinge breaks at the
// next physics step. The break is one-way.
#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"

namespace physics {
class HingeJoint;
}

class HingJointCheck : public engine::Component {
 public:
  bool isJointBroke = false;                // the hinge has been broken
  engine::Ref<physics::HingeJoint> _joint;  // the hinge on the same object

  static void Describe(engine::TypeBuilder<HingJointCheck>& t);

  void Awake() override;
  void Update() override;

  // Whether a local x angle (degrees, 0 to 360) is past the break angle.
  static bool PastBreakAngle(float xDegrees) { return xDegrees > 40 && xDegrees < 320; }
};
