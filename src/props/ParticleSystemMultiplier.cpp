/*
 * Rescales the particle systems under its object once, then replays them at the new size.
 */
#include "props/ParticleSystemMultiplier.h"

#include "platform/engine/Object.h"
#include "platform/render/ParticleSystem.h"

RG_COMPONENT(ParticleSystemMultiplier)

void ParticleSystemMultiplier::Describe(engine::TypeBuilder<ParticleSystemMultiplier>& t) {
  t.Field("multiplier", &ParticleSystemMultiplier::multiplier);
}

void ParticleSystemMultiplier::Start() {
  const float m = multiplier;
  for (render::ParticleSystem* system : object().GetComponentsInChildren<render::ParticleSystem>()) {
    system->startSizeMultiplier *= m;
    system->startSpeedMultiplier *= m;
    // Lifetime changes half as much as size: 2 gives 1.5, and 0.5 gives 0.75.
    system->startLifetimeMultiplier *= m + (1 - m) * 0.5f;
    // Removes particles already emitted with the old values.
    system->Clear();
    system->Play();
  }
}
