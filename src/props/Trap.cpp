/*
 * Enables the referenced player when something enters the trigger, then deactivates its own
 * object; without a player it warns but is still spent.
 */
#include "props/Trap.h"

#include "platform/engine/Log.h"
#include "platform/engine/Object.h"

RG_COMPONENT(Trap)

void Trap::Describe(engine::TypeBuilder<Trap>& t) { t.Field("animator", &Trap::animator); }

void Trap::OnTriggerEnter(physics::Collider&) {
  if (engine::Component* player = animator.get()) player->SetEnabled(true);
  else engine::Log::Warning("Trap on " + object().name() + ": no animator to start");
  object().SetActive(false);
}
