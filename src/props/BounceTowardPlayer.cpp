/*
 * Turns each contact into a new velocity that mixes a reflection with a pull toward
 * playerTransform. Update samples the velocity, OnCollisionEnter passes that sample to
 * OutDirection, and the reflection itself is borrowed from BallBouncer's static helpers.
 */
#include "props/BounceTowardPlayer.h"

#include <cstdio>
#include <string>

#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "props/BallBouncer.h"

RG_COMPONENT(BounceTowardPlayer)

namespace {
// A 3-vector in the engine's text form, "(x, y, z)" with two decimals.
std::string Text(engine::Vec3 v) {
  char buf[96];
  // snprintf stops at the buffer size, so very large values shorten the log text instead of
  // overrunning buf.
  std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", double(v.x), double(v.y), double(v.z));
  return buf;
}
}  // namespace

void BounceTowardPlayer::Describe(engine::TypeBuilder<BounceTowardPlayer>& t) {
  t.Field("bias", &BounceTowardPlayer::bias)
      .Field("initialVelocity", &BounceTowardPlayer::initialVelocity)
      .Field("playerTransform", &BounceTowardPlayer::playerTransform)
      .Field("bounceVelocity", &BounceTowardPlayer::bounceVelocity);
}

void BounceTowardPlayer::OnEnable() {
  rb_.Reset(object().GetComponent<physics::Rigidbody>());
  if (physics::Rigidbody* b = rb_.get()) b->SetVelocity(initialVelocity);
  else engine::Log::Warning("BounceTowardPlayer on " + object().name() + ": no rigid body to bounce");
}

void BounceTowardPlayer::Update() {
  if (physics::Rigidbody* b = rb_.get()) lastFrameVelocity_ = b->velocity();
}

engine::Vec3 BounceTowardPlayer::OutDirection(engine::Vec3 v, engine::Vec3 n, engine::Vec3 t, float bias) {
  const engine::Vec3 r = BallBouncer::Mirror(BallBouncer::DirectionOf(v), n);
  // A straight blend whose length is not fixed: v (0, -5, 0) off n (0, 1, 0) mirrors to (0, 1, 0),
  // and with t (8, 0, 0) and bias 0.5 the result is (4, 0.5, 0). The incoming speed drops out,
  // since only the direction of v is used.
  return r + (t - r) * engine::Clamp01(bias);
}

void BounceTowardPlayer::OnCollisionEnter(const physics::Collision& collision) {
  physics::Rigidbody* b = rb_.get();
  if (!b || collision.contacts.empty()) return;
  engine::Object* target = playerTransform.get();
  if (!target) {
    // Contacts can be frequent, so the flag limits the warning to one per component. Without a
    // target the velocity is not touched here.
    if (targetMissingLogged_) return;
    targetMissingLogged_ = true;
    engine::Log::Warning("BounceTowardPlayer on " + object().name() + ": no playerTransform to bounce toward");
    return;
  }
  const engine::Vec3 o = OutDirection(lastFrameVelocity_, collision.contacts.front().normal,
                                      target->position() - object().position(), bias);
  engine::Log::Info("Out Direction: " + Text(o));
  b->SetVelocity(o * bounceVelocity);
}
