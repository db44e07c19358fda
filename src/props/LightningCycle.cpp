/*
 * Schedules Strike once or on a repeating beat, and each Strike hides the old burst before it
 * restarts the strike object.
 */
#include "props/LightningCycle.h"

#include "platform/engine/Log.h"
#include "platform/engine/Object.h"

RG_COMPONENT(LightningCycle)

void LightningCycle::Describe(engine::TypeBuilder<LightningCycle>& t) {
  t.Field("strike", &LightningCycle::strike)
      .Field("firstDelay", &LightningCycle::firstDelay)
      .Field("interval", &LightningCycle::interval)
      .Field("burst", &LightningCycle::burst)
      .Operation("Strike", &LightningCycle::Strike);
}

void LightningCycle::Start() {
  // With the defaults, strikes come at 1 s, 4 s, 7 s and so on.
  if (interval > 0) InvokeRepeating("Strike", firstDelay, interval);
  else Invoke("Strike", firstDelay);
}

void LightningCycle::Strike() {
  engine::Object* s = strike.get();
  if (!s) {
    engine::Log::Warning("LightningCycle on " + object().name() + ": no strike object");
    // Ends the repetition, so the warning is not logged again on every beat.
    CancelInvoke();
    return;
  }
  if (engine::Object* b = burst.get()) b->SetActive(false);
  if (s->activeSelf()) s->SetActive(false);
  s->SetActive(true);
}
