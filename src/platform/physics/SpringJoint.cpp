#include "platform/physics/SpringJoint.h"

#include <cmath>

#include "platform/physics/Rigidbody.h"
#include "platform/physics/WorldImpl.h"

namespace physics {

using engine::Vec3;

void SpringJoint::Describe(engine::TypeBuilder<SpringJoint>& t) {
  t.Base<Joint>()
      .Field("spring", &SpringJoint::spring)
      .Field("damper", &SpringJoint::damper)
      .Field("minDistance", &SpringJoint::minDistance)
      .Field("maxDistance", &SpringJoint::maxDistance)
      .Field("tolerance", &SpringJoint::tolerance);
}

btTypedConstraint* SpringJoint::BuildConstraint(Rigidbody&, Rigidbody*, Vec3, Vec3) { return nullptr; }

float SpringJoint::currentDistance() const {
  if (!builtA_ || !BulletBody(builtA_)) return 0;
  btVector3 pa = BulletBody(builtA_)->getWorldTransform() * ToBt(anchorA_);
  btVector3 pb =
      builtB_ && BulletBody(builtB_) ? BulletBody(builtB_)->getWorldTransform() * ToBt(anchorB_) : ToBt(anchorB_);
  return (pb - pa).length();
}

namespace {
// Inverse mass of a body along `n` at offset `r` from its centre of mass.
float InverseMassAlong(const btRigidBody* b, const btVector3& r, const btVector3& n) {
  if (!b || b->getInvMass() == 0) return 0;
  btVector3 rn = r.cross(n);
  return b->getInvMass() + rn.dot(b->getInvInertiaTensorWorld() * rn);
}
}  // namespace

void SpringJoint::ApplySoft(float dt) {
  currentForce_ = {};
  btRigidBody* a = builtA_ ? BulletBody(builtA_) : nullptr;
  btRigidBody* b = builtB_ ? BulletBody(builtB_) : nullptr;
  if (!a) return;
  btVector3 pa = a->getWorldTransform() * ToBt(anchorA_);
  btVector3 pb = b ? b->getWorldTransform() * ToBt(anchorB_) : ToBt(anchorB_);
  btVector3 d = pb - pa;
  float dist = d.length();
  float hi = std::max(maxDistance, minDistance);
  float x = 0;
  if (dist > hi + tolerance) x = dist - hi;
  else if (dist < minDistance - tolerance) x = dist - minDistance;
  if (x == 0 || dist < 1e-6f) return;
  btVector3 n = d / dist;  // from A's anchor toward B's
  btVector3 ra = pa - a->getCenterOfMassPosition();
  btVector3 rb = b ? pb - b->getCenterOfMassPosition() : btVector3(0, 0, 0);
  // Velocities this step will reach before the spring acts (gravity and forces
  // already added), so a spring holding a weight settles at k x = m g.
  auto predicted = [dt](const btRigidBody* body, const btVector3& r) {
    if (!body) return btVector3(0, 0, 0);
    btVector3 v = body->getVelocityInLocalPoint(r);
    if (body->getInvMass() > 0) v += (body->getGravity() + body->getTotalForce() * body->getInvMass()) * dt;
    return v;
  };
  btVector3 va = predicted(a, ra);
  btVector3 vb = predicted(b, rb);
  float vrel = (vb - va).dot(n);  // > 0: separating
  float w = InverseMassAlong(a, ra, n) + InverseMassAlong(b, rb, n);
  if (w <= 0) return;
  float k = std::max(spring, 0.0f), c = std::max(damper, 0.0f);
  // Implicit Euler on the distance: stable for any stiffness.
  float g = dt * dt * k + dt * c;
  float j = (dt * k * x + g * vrel) / (1 + g * w);
  btVector3 impulse = n * j;  // on A toward B, on B the opposite
  if (a->getInvMass() > 0) {
    a->applyImpulse(impulse, ra);
    a->activate(true);
  }
  if (b && b->getInvMass() > 0) {
    b->applyImpulse(-impulse, rb);
    b->activate(true);
  }
  currentForce_ = FromBt(impulse / dt);
}

RG_COMPONENT(SpringJoint)

}  // namespace physics
