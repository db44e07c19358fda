#pragma once
// A bouncing ball that keeps its energy: on every contact it mirrors the
// velocity it had in the last frame about the contact normal, at that speed or
// at `minVelocity`, whichever is larger.
#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Math.h"

namespace physics {
class Rigidbody;
}

class BallBouncer : public engine::Component {
 public:
  // Velocity given to the ball each time it is enabled (set by the stage).
  engine::Vec3 initialVelocity;
  // Lowest speed after a bounce, in world units per second.
  float minVelocity = 10;

  static void Describe(engine::TypeBuilder<BallBouncer>& t);

  // Takes the own body and launches it with initialVelocity.
  void OnEnable() override;
  // Samples the velocity the next bounce starts from.
  void Update() override;
  // The bounce; a contact without contact points is ignored.
  void OnCollisionEnter(const physics::Collision& collision) override;

  // The velocity sampled in the last frame.
  engine::Vec3 lastFrameVelocity() const { return lastFrameVelocity_; }

  // The mirror image of the unit direction `d` about the unit normal `n`.
  static engine::Vec3 Mirror(engine::Vec3 d, engine::Vec3 n) { return d - n * (2 * engine::Dot(d, n)); }
  // The unit direction of `v`, or zero for a speed of at most 0.00001.
  static engine::Vec3 DirectionOf(engine::Vec3 v);

 private:
  engine::Vec3 lastFrameVelocity_;
  engine::Ref<physics::Rigidbody> rb_;
};
