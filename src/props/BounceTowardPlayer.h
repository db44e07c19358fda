#pragma once
// A homing ball: on every contact it leaves along a blend of the mirror
// direction and the full offset to its target, times `bounceVelocity`. The
// offset is not normalised, so the farther the target, the faster the ball.
#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Math.h"

namespace physics {
class Rigidbody;
}

class BounceTowardPlayer : public engine::Component {
 public:
  // Blend from the mirror direction (0) to the target offset (1); clamped to 0..1 when used.
  float bias = 0.5f;
  // Velocity given when enabled (set by the stage).
  engine::Vec3 initialVelocity;
  // The target the ball bounces toward.
  engine::Ref<engine::Object> playerTransform;
  // Multiplier of the outgoing direction.
  float bounceVelocity = 10;

  static void Describe(engine::TypeBuilder<BounceTowardPlayer>& t);

  // Takes the own body and launches it with initialVelocity.
  void OnEnable() override;
  // Samples the velocity the next bounce starts from.
  void Update() override;
  // The homing bounce; logs "Out Direction: " and the outgoing direction.
  void OnCollisionEnter(const physics::Collision& collision) override;

  engine::Vec3 lastFrameVelocity() const { return lastFrameVelocity_; }
  // The outgoing direction for the last-frame velocity `v`, the contact normal
  // `n` and the offset to the target `t`.
  static engine::Vec3 OutDirection(engine::Vec3 v, engine::Vec3 n, engine::Vec3 t, float bias);

 private:
  engine::Vec3 lastFrameVelocity_;
  engine::Ref<physics::Rigidbody> rb_;
  bool targetMissingLogged_ = false;
};
