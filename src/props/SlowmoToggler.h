#pragma once
// The slow-motion switch: Slowmo(true) slows everything that runs on game time
// (physics, delayed calls, scrolling and spinning props) to a quarter, and
// Slowmo(false) brings the game back to normal speed. Stage controls call it.
//
// A switch that is torn down while its slow motion is on (the scene reloads for
// the next mission) puts the game back to normal speed, so slow motion never
// leaks into a stage that has no switch to turn it off.
#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"

class SlowmoToggler : public engine::Component {
 public:
  static constexpr float kSlowScale = 0.25f;

  static void Describe(engine::TypeBuilder<SlowmoToggler>& t);

  // --- Hooks. ---
  // Back to normal speed when this switch's slow motion is still on.
  void OnDestroy() override;

  // --- Operations. ---
  // Sets the global time scale to 0.25 (true) or 1 (false).
  void Slowmo(bool slowmo);

 private:
  bool slowmoOn_ = false;
};
