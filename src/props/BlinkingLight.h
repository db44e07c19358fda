#pragma once
// A warning light that blinks: the MeshRenderer on its object shows `onColor`
// for the first `onShare` of every `period` seconds of game time and `offColor`
// for the rest. The colour goes to the renderer's own material, so lights that
// share a material still blink on their own, each from its own `phase`, and
// `phasePerMetre` shifts the phase by the light's world x, so a row of mines
// does not blink in step.
#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Math.h"

namespace render {
class MeshRenderer;
}

class BlinkingLight : public engine::Component {
 public:
  engine::Color onColor{1, 0.15f, 0.1f, 1};
  engine::Color offColor{0.3f, 0.05f, 0.05f, 1};
  float period = 0.8f;      // seconds per blink; 0 or less keeps the light on
  float onShare = 0.35f;    // part of the period the light is on, 0 to 1
  float phase = 0;          // seconds added to the clock
  float phasePerMetre = 0;  // seconds added per metre of world x

  static void Describe(engine::TypeBuilder<BlinkingLight>& t);

  void Update() override;

  // Whether the light is on at `time` seconds.
  bool OnAt(double time) const;

 private:
  engine::Ref<render::MeshRenderer> renderer_;  // the object's renderer, found on first use
};
