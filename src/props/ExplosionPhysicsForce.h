#pragma once
// The push of an explosion effect: one frame after the effect starts, every
// listed body gets one explosion impulse from the effect's position, with the
// strength, reach and lift scaled by the effect's ParticleSystemMultiplier.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"

namespace physics {
class Rigidbody;
}

class ExplosionPhysicsForce : public engine::Component {
 public:
  // Base impulse strength.
  float explosionForce = 4;
  // Kept with the effect; nothing reads it.
  float timeTodestroy = 4;
  // The bodies the explosion pushes, in order.
  std::vector<engine::Ref<physics::Rigidbody>> rigidbodies;

  static void Describe(engine::TypeBuilder<ExplosionPhysicsForce>& t);

  // Starts the one-time push.
  void Start() override;

  // Destroys the effect's object.
  void InvokeDestroy();

  // Radius of the push per unit of the effect's multiplier.
  static constexpr float kRadiusPerMultiplier = 10;

 private:
  engine::Routine Push();
};
