/*
 * Applies a one-time blast to the listed bodies from a coroutine that Start launches. Push waits a
 * frame, reads the size factor from its own object and then walks the list; InvokeDestroy is a
 * separate operation that Push does not call.
 */
#include "props/ExplosionPhysicsForce.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/physics/Rigidbody.h"
#include "props/ParticleSystemMultiplier.h"

RG_COMPONENT(ExplosionPhysicsForce)

void ExplosionPhysicsForce::Describe(engine::TypeBuilder<ExplosionPhysicsForce>& t) {
  t.Field("explosionForce", &ExplosionPhysicsForce::explosionForce)
      .Field("timeTodestroy", &ExplosionPhysicsForce::timeTodestroy)
      .Field("rigidbodies", &ExplosionPhysicsForce::rigidbodies)
      .Operation("InvokeDestroy", &ExplosionPhysicsForce::InvokeDestroy);
}

void ExplosionPhysicsForce::Start() { StartRoutine(Push(), "Push"); }

engine::Routine ExplosionPhysicsForce::Push() {
  // The effect's particle systems take their size factor on the first frame; the push follows one frame later.
  co_await engine::NextFrame{};
  auto* size = GetComponent<ParticleSystemMultiplier>();
  if (!size) {
    engine::Log::Error("ExplosionPhysicsForce on " + object().name() + ": no ParticleSystemMultiplier on its object");
    co_return;
  }
  // Read after the wait and used for the whole list. A multiplier of 2 with explosionForce 4 gives
  // strength 8, radius 20 and lift 2.
  const float m = size->multiplier;
  const engine::Vec3 centre = object().position();
  for (const engine::Ref<physics::Rigidbody>& ref : rigidbodies)
    if (physics::Rigidbody* body = ref.get())
      body->AddExplosionForce(m * explosionForce, centre, kRadiusPerMultiplier * m, m, physics::ForceMode::Impulse);
}

void ExplosionPhysicsForce::InvokeDestroy() { engine().Destroy(&object()); }
