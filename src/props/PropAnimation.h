#pragma once
// A one-shot animation player for stage props: once enabled, it moves its object
// from its local pose at that moment to `targetLocalPosition` and
// `targetLocalEuler` over `duration` seconds of game time, then stays there.
// Stages put it on a trap's moving part, disabled, for the Trap to switch on.
#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Math.h"

class PropAnimation : public engine::Component {
 public:
  // Local position at the end of the animation.
  engine::Vec3 targetLocalPosition;
  // Local Euler angles (degrees) at the end of the animation.
  engine::Vec3 targetLocalEuler;
  // Length of the animation in seconds; 0 or less jumps to the end.
  float duration = 0.3f;

  static void Describe(engine::TypeBuilder<PropAnimation>& t);

  // Starts playing from the current pose the first time it is enabled.
  void OnEnable() override;
  // Advances the animation.
  void Update() override;

  // Whether the animation has reached its end.
  bool finished() const { return done_; }

 private:
  bool playing_ = false;
  bool done_ = false;
  float elapsed_ = 0;
  engine::Vec3 fromPosition_;
  engine::Quat fromRotation_;
};
