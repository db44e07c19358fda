/*
 * Builds each bounce from a copy of the velocity that Update takes every frame. OnEnable finds the
 * body and launches it; without a body the other hooks do nothing.
 */
#include "props/BallBouncer.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"

RG_COMPONENT(BallBouncer)

void BallBouncer::Describe(engine::TypeBuilder<BallBouncer>& t) {
  t.Field("initialVelocity", &BallBouncer::initialVelocity).Field("minVelocity", &BallBouncer::minVelocity);
}

engine::Vec3 BallBouncer::DirectionOf(engine::Vec3 v) {
  const float s = v.Length();
  return s > 0.00001f ? v / s : engine::Vec3{};
}

void BallBouncer::OnEnable() {
  rb_.Reset(object().GetComponent<physics::Rigidbody>());
  if (physics::Rigidbody* b = rb_.get()) b->SetVelocity(initialVelocity);
  else engine::Log::Warning("BallBouncer on " + object().name() + ": no rigid body to bounce");
}

void BallBouncer::Update() {
  if (physics::Rigidbody* b = rb_.get()) lastFrameVelocity_ = b->velocity();
}

void BallBouncer::OnCollisionEnter(const physics::Collision& collision) {
  physics::Rigidbody* b = rb_.get();
  if (!b || collision.contacts.empty()) return;
  const engine::Vec3 n = collision.contacts.front().normal;
  // The frame-sampled velocity, not the one the solver has already changed.
  const float speed = std::max(lastFrameVelocity_.Length(), minVelocity);
  // For a sampled velocity of (3, -4, 0) and a normal of (0, 1, 0), the direction (0.6, -0.8, 0)
  // mirrors to (0.6, 0.8, 0); the speed 5 is raised to a minVelocity of 10, giving (6, 8, 0).
  b->SetVelocity(Mirror(DirectionOf(lastFrameVelocity_), n) * speed);
}
