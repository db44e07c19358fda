/*
 * Runs one lightning strike from switch-on to switch-off: OnEnable starts the timer,
 * OnTriggerEnter kills puppets whose bones enter meanwhile, and BrustParticleOff ends it by
 * showing the burst and deactivating the object.
 */
#include "props/ThunderBlast.h"

#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Layers.h"
#include "ragdoll/CollisionCheckPuppet.h"
#include "ragdoll/DragHandler.h"

RG_COMPONENT(ThunderBlast)

void ThunderBlast::Describe(engine::TypeBuilder<ThunderBlast>& t) {
  t.Field("thunderBrustParticle", &ThunderBlast::thunderBrustParticle)
      .Field("_dragHandler", &ThunderBlast::_dragHandler)
      .Operation("BrustParticleOff", &ThunderBlast::BrustParticleOff);
}

void ThunderBlast::OnEnable() {
  // Switching the strike on again starts the window over.
  CancelInvoke("BrustParticleOff");
  Invoke("BrustParticleOff", kLethalSeconds);
}

void ThunderBlast::OnTriggerEnter(physics::Collider& other) {
  // Other layers are dropped before the handler lookup.
  if (other.object().layer() != physics::Layers::NameToLayer("Ragdoll")) return;
  DragHandler* victim = CollisionCheckPuppet::HandlerOf(&other.object());
  if (!victim) return;
  _dragHandler.Reset(victim);
  // The strike stays on after a kill, so one strike can hit several puppets, and each further bone
  // entering calls this again.
  victim->KillPuppet(CollisionCheckPuppet::RagdollNoOf(&other.object()));
}

void ThunderBlast::BrustParticleOff() {
  if (engine::Object* burst = thunderBrustParticle.get()) burst->SetActive(true);
  else engine::Log::Warning("ThunderBlast on " + object().name() + ": no thunderBrustParticle to show");
  // The object can be activated again later, which runs OnEnable for a new window.
  object().SetActive(false);
}
