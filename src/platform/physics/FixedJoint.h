#pragma once
// Holds the two bodies in their relative pose at the time the joint was built.
#include "platform/engine/ComponentType.h"
#include "platform/physics/Joint.h"

namespace physics {

class FixedJoint : public Joint {
 public:
  static void Describe(engine::TypeBuilder<FixedJoint>& t);

  // --- Used by the world. ---
  btTypedConstraint* BuildConstraint(Rigidbody& a, Rigidbody* b, engine::Vec3 anchorA, engine::Vec3 anchorB) override;
};

}  // namespace physics
