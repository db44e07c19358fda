#include "platform/physics/WheelCollider.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/engine/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WorldImpl.h"
#include "platform/physics/WorldMembership.h"

namespace physics {

using engine::Quat;
using engine::Vec3;

void WheelCollider::Describe(engine::TypeBuilder<WheelCollider>& t) {
  t.Field("center", &WheelCollider::center)
      .Field("radius", &WheelCollider::radius)
      .Field("mass", &WheelCollider::mass)
      .Field("suspensionDistance", &WheelCollider::suspensionDistance)
      .Field("suspensionSpring", &WheelCollider::suspensionSpring)
      .Field("forwardFriction", &WheelCollider::forwardFriction)
      .Field("sidewaysFriction", &WheelCollider::sidewaysFriction)
      .Field("motorTorque", &WheelCollider::motorTorque)
      .Field("brakeTorque", &WheelCollider::brakeTorque)
      .Field("steerAngle", &WheelCollider::steerAngle);
}

void WheelCollider::OnEnable() { JoinWorld(*this, world_); }

void WheelCollider::OnDisable() { LeaveWorld(*this, world_); }

void WheelCollider::OnDestroy() { LeaveWorld(*this, world_); }

WheelCollider::~WheelCollider() { LeaveWorld(*this, world_); }

Rigidbody* WheelCollider::attachedRigidbody() const {
  // The body is looked up through the parents only when the hierarchy may have
  // changed (a body added or removed, the wheel moved) or the body found is gone:
  // the pose is read every frame and the suspension every step.
  const std::uint64_t structure = engine::Object::structureVersion();
  if (!bodyKnown_ || structure != bodyAt_ || body_.expired()) {
    body_.Reset(object().GetComponentInParent<Rigidbody>());
    bodyAt_ = structure;
    bodyKnown_ = true;
  }
  return body_.get();
}

namespace {
// Rolling resistance of a tyre, as a fraction of its load.
constexpr float kRollingResistance = 0.015f;

// The nearest hit along a ray that is not the car itself nor a trigger.
struct WheelRay : btCollisionWorld::ClosestRayResultCallback {
  const btCollisionObject* self;
  const WorldImpl& w;
  WheelRay(const btVector3& a, const btVector3& b, const btCollisionObject* s, const WorldImpl& world)
      : ClosestRayResultCallback(a, b), self(s), w(world) {}
  bool needsCollision(btBroadphaseProxy* p) const override {
    auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
    if (o == self || (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)) return false;
    return w.BodyOf(o) == nullptr || BulletBody(w.BodyOf(o)) != self;
  }
};
}  // namespace

int WheelCollider::WheelCounts::Of(const Rigidbody& body) {
  for (const auto& [b, n] : counts)
    if (b == &body) return n;
  int wheels = 0;
  for (WheelCollider* w : body.object().GetComponentsInChildren<WheelCollider>())
    if (w->registered_) ++wheels;
  counts.emplace_back(&body, wheels);
  return wheels;
}

void WheelCollider::Simulate(float dt) {
  WheelCounts counts;
  Simulate(dt, counts);
}

void WheelCollider::Simulate(float dt, WheelCounts& counts) {
  Rigidbody* rb = attachedRigidbody();
  btRigidBody* body = rb ? BulletBody(rb) : nullptr;
  if (!body || rb->isKinematic || !world_) return;
  bool bad = !(radius > 0) || !std::isfinite(motorTorque) || !std::isfinite(brakeTorque) || !std::isfinite(steerAngle);
  if (bad) {
    if (!grounded_ && travel_ == -1) return;
    engine::Log::Error(
        Where("WheelCollider: refused a radius, torque or steer angle that is not a usable number", object()));
    travel_ = -1;
    grounded_ = false;
    return;
  }
  const btTransform& bt = body->getWorldTransform();
  Vec3 up = FromBt(bt.getBasis() * btVector3(0, 1, 0));
  Vec3 mount = object().TransformPoint(center);
  float travel = std::max(suspensionDistance, 0.0f);
  float length = travel + radius;
  btVector3 from = ToBt(mount), to = ToBt(mount - up * length);
  WheelRay ray(from, to, body, world_->impl());
  BulletWorld(*world_).rayTest(from, to, ray);
  grounded_ = ray.hasHit();
  if (!grounded_) {
    compression_ = 0;
    travel_ = travel;
    rpm_ *= 0.99f;
    return;
  }
  float hitDist = ray.m_closestHitFraction * length;
  travel_ = std::clamp(hitDist - radius, 0.0f, travel);
  compression_ = travel - (hitDist - radius);
  Vec3 contact = FromBt(ray.m_hitPointWorld);
  Vec3 n = FromBt(ray.m_hitNormalWorld).Normalized();
  btVector3 com = body->getCenterOfMassPosition();
  // Compression speed from the body's current motion at the wheel (a difference of
  // last steps' compressions lags a step and makes a stiff damper ring).
  float rate = -engine::Dot(FromBt(body->getVelocityInLocalPoint(ToBt(mount) - com)), up);
  float load = std::max(0.0f, suspensionSpring.spring * compression_ + suspensionSpring.damper * rate);
  body->applyForce(ToBt(up * load), ToBt(contact) - com);

  // Rolling direction: the wheel's forward turned by the steer angle, along the ground.
  Vec3 fwd = Quat::AngleAxis(steerAngle, up) * object().forward();
  fwd = (fwd - n * engine::Dot(fwd, n)).Normalized();
  Vec3 side = engine::Cross(n, fwd).Normalized();
  Vec3 v = FromBt(body->getVelocityInLocalPoint(ToBt(contact) - com));
  float vf = engine::Dot(v, fwd), vs = engine::Dot(v, side);
  int wheels = counts.Of(*rb);
  float share = (1.0f / body->getInvMass()) / float(std::max(wheels, 1));
  float drive = motorTorque / radius;
  float brakeMax = std::max(brakeTorque, 0.0f) / radius + kRollingResistance * load;
  float stop = std::fabs(vf) * share / dt;  // force that stops the rolling in one step
  float brake = -std::copysign(std::min(brakeMax, stop), vf);
  float longitudinal = std::clamp(drive + brake, -forwardFriction * load, forwardFriction * load);
  // Half the sliding is taken out per step: taking all of it at every wheel at
  // once overshoots through the body's roll.
  float lateral = std::clamp(-0.5f * vs * share / dt, -sidewaysFriction * load, sidewaysFriction * load);
  Vec3 force = fwd * longitudinal + side * lateral;
  // Tyre forces act at the height of the centre of mass, so they neither roll nor
  // pitch the body (a low-slung, stable car, as casual games want).
  Vec3 at = contact + up * engine::Dot(FromBt(com) - contact, up);
  body->applyForce(ToBt(force), ToBt(at) - com);
  body->activate(true);
  float spin = vf / radius;  // rad/s
  rpm_ = spin * 60.0f / (2 * engine::kPi);
  spinAngle_ = std::fmod(spinAngle_ + spin * dt * engine::kRad2Deg, 360.0f);
}

void WheelCollider::GetWorldPose(Vec3& position, Quat& rotation) const {
  Rigidbody* rb = attachedRigidbody();
  Vec3 up = rb ? rb->object().up() : object().up();
  Vec3 mount = object().TransformPoint(center);
  float travel = travel_ < 0 ? std::max(suspensionDistance, 0.0f) : travel_;
  position = mount - up * travel;
  rotation = Quat::AngleAxis(steerAngle, up) * object().rotation() * Quat::AngleAxis(spinAngle_, Vec3::Right());
}

RG_COMPONENT(WheelCollider)

}  // namespace physics
