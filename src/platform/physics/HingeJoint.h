#pragma once
// A hinge: the bodies share the anchor and turn about `axis` (in this body's frame).
#include "platform/engine/ComponentType.h"
#include "platform/physics/Joint.h"
#include "platform/physics/JointTypes.h"

namespace physics {

class HingeJoint : public Joint {
 public:
  engine::Vec3 axis{1, 0, 0};  // hinge axis in this body's frame
  bool useLimits = false;
  JointLimits limits;  // degrees, relative to the angle when built
  bool useMotor = false;
  JointMotor motor;

  static void Describe(engine::TypeBuilder<HingeJoint>& t);

  // --- Operations. ---
  // Hinge angle in degrees, relative to the angle when built.
  float angle() const;

  // --- Used by the world. ---
  btTypedConstraint* BuildConstraint(Rigidbody& a, Rigidbody* b, engine::Vec3 anchorA, engine::Vec3 anchorB) override;
  void UpdateConstraint() override;

 private:
  float applied_[8] = {};  // the settings last given to the constraint
  bool appliedValid_ = false;
};

}  // namespace physics
