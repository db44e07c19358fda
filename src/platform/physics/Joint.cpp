/*
 * Ties a joint's life to the physics world and reports the load it carries. Enabling joins the
 * world, while disabling, destruction and the destructor each leave it, so LeaveWorld can run more
 * than once for one joint.
 */
#include "platform/physics/Joint.h"

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WorldImpl.h"
#include "platform/physics/WorldMembership.h"

namespace physics {

void Joint::Describe(engine::TypeBuilder<Joint>& t) {
  t.Field("connectedBody", &Joint::connectedBody)
      .Field("anchor", &Joint::anchor)
      .Field("connectedAnchor", &Joint::connectedAnchor)
      .Field("autoConfigureConnectedAnchor", &Joint::autoConfigureConnectedAnchor)
      .Field("breakForce", &Joint::breakForce)
      .Field("breakTorque", &Joint::breakTorque)
      .Field("enableCollision", &Joint::enableCollision)
      .Operation("Refresh", &Joint::Refresh);
}

void Joint::OnEnable() { JoinWorld(*this, world_); }

void Joint::OnDisable() { LeaveWorld(*this, world_); }

void Joint::OnDestroy() { LeaveWorld(*this, world_); }

Joint::~Joint() { LeaveWorld(*this, world_); }

void Joint::Refresh() {
  // Only marks the joint for rebuilding; an unregistered joint needs no mark.
  if (world_ && registered_) world_->impl().MarkJointDirty(this);
}

// Constraint joints read Bullet's feedback on demand (the world only reads it
// itself for joints that can break); force-based joints store it when applied.
engine::Vec3 Joint::currentForce() const {
  // Without a constraint or feedback, the stored value is the answer.
  if (!constraint_ || !feedback_) return currentForce_;
  return FromBt(feedback_->m_appliedForceBodyB);
}

engine::Vec3 Joint::currentTorque() const {
  if (!constraint_ || !feedback_ || !builtA_ || !BulletBody(builtA_)) return currentTorque_;
  engine::Vec3 f = FromBt(feedback_->m_appliedForceBodyB);
  // Bullet gives the torque about the centre of mass, so the force's share is removed to get it
  // about the anchor. With lever (1,0,0) and force (0,10,0), a torque of (0,0,10) becomes zero.
  engine::Vec3 lever = FromBt(BulletBody(builtA_)->getWorldTransform().getBasis() * ToBt(anchorA_));
  return FromBt(feedback_->m_appliedTorqueBodyB) - engine::Cross(lever, f);
}

Rigidbody* Joint::body() const { return object().GetComponent<Rigidbody>(); }

}  // namespace physics
