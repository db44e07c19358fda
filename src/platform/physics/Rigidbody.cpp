/*
 * Gives game code velocities, forces and sleep control over a Bullet body that the world builds
 * and owns the timing of. Most calls follow one path: refuse input that is not finite, build the
 * body if needed through EnsureBuilt, return if there is still none, act on it, then wake it. Pose
 * changes go to the object instead, and centre of mass changes are recorded for the world to
 * apply. A disabled body has no world, so reads fall back to zero and pushes do nothing.
 */
#include "platform/physics/Rigidbody.h"

#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/WorldImpl.h"
#include "platform/physics/WorldMembership.h"

namespace physics {

using engine::Quat;
using engine::Vec3;

namespace {

// Bullet's activate(true), called only when it would change something: it
// marks the body active and restarts its rest timer. A body already active
// with its timer at zero (pushed earlier in the same step) is left as it is,
// so a controller pushing a body several times per step calls into Bullet once.
inline void Activate(const btRigidBody* b) {
  if (b->getActivationState() == ACTIVE_TAG && engine::SameBits(b->getDeactivationTime(), 0.0f)) return;
  b->activate(true);
}

}  // namespace

// Inlined into every push: the check is three tests, the log line is rare.
[[gnu::always_inline]] inline bool Rigidbody::Refuse(Vec3 v, const char* what) {
  // The && means LogRefusal runs only for bad input, and its constant true becomes the result.
  return !Finite(v) && LogRefusal(what);
}

Rigidbody::Rigidbody() = default;

void Rigidbody::Describe(engine::TypeBuilder<Rigidbody>& t) {
  t.Field("mass", &Rigidbody::mass)
      .Field("drag", &Rigidbody::drag)
      .Field("angularDrag", &Rigidbody::angularDrag)
      .Field("useGravity", &Rigidbody::useGravity)
      .Field("isKinematic", &Rigidbody::isKinematic)
      .Field("collisionDetectionMode", &Rigidbody::collisionDetectionMode)
      .Field("maxAngularVelocity", &Rigidbody::maxAngularVelocity)
      .Operation("Sleep", &Rigidbody::Sleep)
      .Operation("WakeUp", &Rigidbody::WakeUp);
}

void Rigidbody::OnEnable() { JoinWorld(*this, world_); }

void Rigidbody::OnDisable() { LeaveWorld(*this, world_); }

// Leaving is requested on disable, on destroy and in the destructor, so LeaveWorld has to cope
// with a body that has already left.
void Rigidbody::OnDestroy() { LeaveWorld(*this, world_); }

Rigidbody::~Rigidbody() { LeaveWorld(*this, world_); }

// Syncs the whole world, but only while this body is unbuilt, so later calls cost two pointer
// tests at most. body_ can still be null afterwards, as when there is no world, so callers must
// check it.
void Rigidbody::EnsureBuilt() const {
  if (!body_ && world_) world_->Sync();
}

bool Rigidbody::LogRefusal(const char* what) {
  // One flag serves all refusals of this body: after a refused force, a refused torque is turned
  // down silently. This keeps a bad value pushed every step from flooding the log.
  if (!loggedRefusal_) engine::Log::Error(Where(what, object()));
  loggedRefusal_ = true;
  return true;
}

Vec3 Rigidbody::velocity() const {
  EnsureBuilt();
  return body_ ? FromBt(body_->getLinearVelocity()) : Vec3{};
}

void Rigidbody::SetVelocity(Vec3 v) {
  if (Refuse(v, "Rigidbody.SetVelocity: refused a velocity that is not finite")) return;
  EnsureBuilt();
  if (!body_) return;
  body_->setLinearVelocity(ToBt(v));
  // Setting a velocity does not wake a body in Bullet; without this a sleeping one would stay
  // where it is.
  body_->activate(true);
}

Vec3 Rigidbody::angularVelocity() const {
  EnsureBuilt();
  return body_ ? FromBt(body_->getAngularVelocity()) : Vec3{};
}

void Rigidbody::SetAngularVelocity(Vec3 w) {
  if (Refuse(w, "Rigidbody.SetAngularVelocity: refused an angular velocity that is not finite")) return;
  EnsureBuilt();
  if (!body_) return;
  body_->setAngularVelocity(ToBt(w));
  body_->activate(true);
}

Vec3 Rigidbody::centerOfMass() const {
  // Building comes first because the default centre is derived from the colliders, which com_ does
  // not reflect before that.
  EnsureBuilt();
  return com_;
}

void Rigidbody::SetCenterOfMass(Vec3 local) {
  if (Refuse(local, "Rigidbody.SetCenterOfMass: refused a centre of mass that is not finite")) return;
  // Only records the value, so it also works without a world; the dirty mark makes a live world
  // apply it to Bullet later.
  com_ = local;
  comOverridden_ = true;
  if (world_) world_->impl().MarkBodyDirty(this);
}

void Rigidbody::ResetCenterOfMass() {
  comOverridden_ = false;
  if (world_) world_->impl().MarkBodyDirty(this);
}

Vec3 Rigidbody::worldCenterOfMass() const {
  EnsureBuilt();
  // Uses the object's pose, and com_ is rotated but not scaled: with no rotation, an object at
  // height 1 and a com_ 0.5 up give height 1.5.
  return object().position() + object().rotation() * com_;
}

Vec3 Rigidbody::position() const { return object().position(); }

void Rigidbody::SetPosition(Vec3 p) {
  if (Refuse(p, "Rigidbody.SetPosition: refused a position that is not finite")) return;
  // Moves the object only. The Bullet body follows at the next sync, when the world sees that the
  // object has moved.
  object().SetPosition(p);
}

Quat Rigidbody::rotation() const { return object().rotation(); }

void Rigidbody::SetRotation(Quat r) {
  // Refuse takes a Vec3, so the four parts are tested here and LogRefusal is called directly.
  if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.z) || !std::isfinite(r.w)) {
    LogRefusal("Rigidbody.SetRotation: refused a rotation that is not finite");
    return;
  }
  object().SetRotation(r);
}

// A kinematic body's velocity comes from the difference of its poses between
// steps, so moving its object is what pushes the bodies it meets.
void Rigidbody::MovePosition(Vec3 p) { SetPosition(p); }
void Rigidbody::MoveRotation(Quat r) { SetRotation(r); }

void Rigidbody::AddForce(Vec3 f, ForceMode mode) {
  if (Refuse(f, "Rigidbody.AddForce: refused a force that is not finite")) return;
  if (isKinematic) return;
  EnsureBuilt();
  // Bullet stores a body without mass as inverse mass 0, so this test also guards the division
  // below.
  if (!body_ || body_->getInvMass() == 0) return;
  float m = 1.0f / body_->getInvMass();
  switch (mode) {
    case ForceMode::Force: body_->applyCentralForce(ToBt(f)); break;
    // Bullet divides the force by the mass again, so scaling by it cancels out: 3 m/s² on 2 kg is
    // passed as 6 N.
    case ForceMode::Acceleration: body_->applyCentralForce(ToBt(f * m)); break;
    // An impulse changes the velocity at once, 4 N·s on 2 kg adding 2 m/s, while the forces above
    // add up until the next step.
    case ForceMode::Impulse: body_->applyCentralImpulse(ToBt(f)); break;
    case ForceMode::VelocityChange: body_->setLinearVelocity(body_->getLinearVelocity() + ToBt(f)); break;
  }
  Activate(body_);
}

void Rigidbody::AddRelativeForce(Vec3 f, ForceMode mode) {
  // Checked before rotating, so that the log line names this method and not AddForce.
  if (Refuse(f, "Rigidbody.AddRelativeForce: refused a force that is not finite")) return;
  AddForce(object().rotation() * f, mode);
}

void Rigidbody::AddForceAtPosition(Vec3 f, Vec3 worldPoint, ForceMode mode) {
  if (Refuse(f, "Rigidbody.AddForceAtPosition: refused a force that is not finite") ||
      Refuse(worldPoint, "Rigidbody.AddForceAtPosition: refused a point that is not finite"))
    return;
  if (isKinematic) return;
  EnsureBuilt();
  if (!body_ || body_->getInvMass() == 0) return;
  float m = 1.0f / body_->getInvMass();
  // Bullet wants the point as an offset from the centre of mass in world axes; a zero offset gives
  // no spin.
  btVector3 rel = ToBt(worldPoint) - body_->getCenterOfMassPosition();
  switch (mode) {
    case ForceMode::Force: body_->applyForce(ToBt(f), rel); break;
    case ForceMode::Acceleration: body_->applyForce(ToBt(f * m), rel); break;
    case ForceMode::Impulse: body_->applyImpulse(ToBt(f), rel); break;
    // Goes in as an impulse of mass times change, because an off-centre push must also turn the
    // body. For 2 kg and 3 m/s the impulse is 6, so the centre gains 3 m/s.
    case ForceMode::VelocityChange: body_->applyImpulse(ToBt(f * m), rel); break;
  }
  Activate(body_);
}

void Rigidbody::AddTorque(Vec3 t, ForceMode mode) {
  if (Refuse(t, "Rigidbody.AddTorque: refused a torque that is not finite")) return;
  if (isKinematic) return;
  EnsureBuilt();
  if (!body_ || body_->getInvMass() == 0) return;
  switch (mode) {
    case ForceMode::Force: body_->applyTorque(ToBt(t)); break;
    case ForceMode::Acceleration:
      // Applied at once as one fixed step's worth of velocity, which needs no inertia: 10 rad/s²
      // over 0.02 s adds 0.2 rad/s. It therefore assumes one call per physics step.
      body_->setAngularVelocity(body_->getAngularVelocity() + ToBt(t * engine::Time::kFixedDelta));
      break;
    case ForceMode::Impulse: body_->applyTorqueImpulse(ToBt(t)); break;
    case ForceMode::VelocityChange: body_->setAngularVelocity(body_->getAngularVelocity() + ToBt(t)); break;
  }
  Activate(body_);
}

void Rigidbody::AddExplosionForce(float strength, Vec3 centre, float radius, float upwardsModifier, ForceMode mode) {
  if (!std::isfinite(strength) || !std::isfinite(radius) || !std::isfinite(upwardsModifier) ||
      Refuse(centre, "Rigidbody.AddExplosionForce: refused a centre that is not finite")) {
    // For a bad centre Refuse has already logged and set the flag, so this second call prints
    // nothing.
    LogRefusal("Rigidbody.AddExplosionForce: refused a strength, radius or modifier that is not finite");
    return;
  }
  Vec3 p = worldCenterOfMass();
  float d = engine::Distance(p, centre);
  if (radius > 0 && d > radius) return;
  // With strength 100, radius 10 and a distance of 4 the fade is 0.6 and the push 60. The radius
  // test avoids dividing by zero, and a negative radius acts like 0.
  float fade = radius > 0 ? 1.0f - d / radius : 1.0f;
  // Lowering the source tilts the push upwards without changing the fade, which uses the real
  // centre. A body 2 to the side with a modifier of 2 is pushed up at 45 degrees.
  Vec3 dir = (p - (centre - Vec3::Up() * upwardsModifier)).Normalized();
  // A body exactly at the source has no direction away from it, so it is pushed straight up.
  if (dir.SqrLength() == 0) dir = Vec3::Up();
  AddForce(dir * (strength * fade), mode);
}

Vec3 Rigidbody::GetPointVelocity(Vec3 worldPoint) const {
  EnsureBuilt();
  if (!body_) return {};
  // Adds the spin's share to the linear velocity: at 2 rad/s, a point 0.5 m from the axis moves 1
  // m/s relative to the centre.
  return FromBt(body_->getVelocityInLocalPoint(ToBt(worldPoint) - body_->getCenterOfMassPosition()));
}

// Bullet keeps the inverse tensor, so it is inverted back before multiplying. Unlike its
// neighbours this does not build the body.
Vec3 Rigidbody::InertiaTimes(Vec3 angularAcceleration) const {
  if (!body_ || body_->getInvMass() == 0) return {};
  btMatrix3x3 invI = body_->getInvInertiaTensorWorld();
  // Inverting a tensor with almost no determinant would give huge or infinite torques, so zero is
  // returned instead.
  if (std::fabs(invI.determinant()) < 1e-12) return {};
  return FromBt(invI.inverse() * ToBt(angularAcceleration));
}

void Rigidbody::Sleep() {
  EnsureBuilt();
  if (!body_ || isKinematic) return;
  // Velocities are cleared before the state changes, so the body does not resume its old motion
  // when it wakes.
  body_->setLinearVelocity(btVector3(0, 0, 0));
  body_->setAngularVelocity(btVector3(0, 0, 0));
  body_->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
  EnsureBuilt();
  if (body_) body_->activate(true);
}

bool Rigidbody::IsSleeping() const {
  EnsureBuilt();
  // A body that is not built counts as not sleeping.
  return body_ && body_->getActivationState() == ISLAND_SLEEPING;
}

RG_COMPONENT(Rigidbody)

}  // namespace physics
