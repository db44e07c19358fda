#pragma once
// Switches a lightning strike (an object with ThunderBlast) on after `firstDelay`
// seconds and again every `interval` seconds, so a stage's cloud strikes on a
// fixed beat. Each switch-on starts the strike's lethal window afresh.
#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"

class LightningCycle : public engine::Component {
 public:
  // The strike object; it switches itself off when its window ends.
  engine::Ref<engine::Object> strike;
  // Seconds of game time before the first strike.
  float firstDelay = 1;
  // Seconds of game time between strikes; 0 or less strikes once.
  float interval = 3;
  // The strike's burst effect, if any: hidden when a new strike starts, so that
  // the strike's end shows it afresh instead of leaving the last one on.
  engine::Ref<engine::Object> burst;

  static void Describe(engine::TypeBuilder<LightningCycle>& t);

  // Schedules the strikes.
  void Start() override;

  // Switches the strike on (off and on again when it is still showing).
  void Strike();
};
