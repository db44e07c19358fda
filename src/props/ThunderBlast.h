#pragma once
// A lightning strike: lethal to puppet bones entering its trigger for 0.75 s after
// it is switched on; then it shows its burst effect and switches its object off.
#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"

class DragHandler;

class ThunderBlast : public engine::Component {
 public:
  // Burst effect, activated when the strike ends.
  engine::Ref<engine::Object> thunderBrustParticle;
  // Handler of the last victim.
  engine::Ref<DragHandler> _dragHandler;

  static void Describe(engine::TypeBuilder<ThunderBlast>& t);

  // Each time it is switched on: the 0.75 s window (re)starts.
  void OnEnable() override;
  // Kills the puppet of an entering bone.
  void OnTriggerEnter(physics::Collider& other) override;

  // Ends the strike: burst effect on, the strike's own object off.
  void BrustParticleOff();

  // Length of the lethal window, in seconds of game time.
  static constexpr float kLethalSeconds = 0.75f;
};
