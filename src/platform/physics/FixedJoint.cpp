/*
 * Welds this body to the connected one, or to the world's fixed body when there is none, with a
 * Bullet fixed constraint.
 */
#include "platform/physics/FixedJoint.h"

#include "platform/physics/Rigidbody.h"
#include "platform/physics/WorldImpl.h"

namespace physics {

void FixedJoint::Describe(engine::TypeBuilder<FixedJoint>& t) { t.Base<Joint>(); }

btTypedConstraint* FixedJoint::BuildConstraint(Rigidbody& a, Rigidbody* b, engine::Vec3 anchorA, engine::Vec3 anchorB) {
  btTransform frameOther, frameOwn;
  // A weld has no preferred axis, so the identity basis will do.
  JointFrames(a, b, anchorA, anchorB, btMatrix3x3::getIdentity(), frameOther, frameOwn);
  return new btFixedConstraint(b ? *BulletBody(b) : FixedBody(), *BulletBody(a), frameOther, frameOwn);
}

RG_COMPONENT(FixedJoint)

}  // namespace physics
