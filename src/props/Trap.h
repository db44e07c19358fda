#pragma once
// A trap trigger: anything entering it starts the trap's animation, then the
// trigger's own object switches off, so it springs once.
#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"

class Trap : public engine::Component {
 public:
  // The animation player whose playback is switched on when the trap springs.
  engine::Ref<engine::Component> animator;

  static void Describe(engine::TypeBuilder<Trap>& t);

  // Springs the trap on any entry.
  void OnTriggerEnter(physics::Collider& other) override;
};
