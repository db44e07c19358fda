#pragma once
// The size factor of an effect: on the first frame it scales the start size and
// start speed of every particle system on its object and active children by
// `multiplier`, their lifetime by the midpoint between `multiplier` and 1, and
// restarts them. ExplosionPhysicsForce reads the same factor for its push.
#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"

class ParticleSystemMultiplier : public engine::Component {
 public:
  // The effect's size factor.
  float multiplier = 1;

  static void Describe(engine::TypeBuilder<ParticleSystemMultiplier>& t);

  // Scales and restarts the particle systems.
  void Start() override;
};
