/*
 * Enabling restarts a clock, and each update advances it and turns the elapsed time into one scale
 * for x and y.
 */
#include "platform/ui/PopIn.h"

#include "platform/engine/ComponentType.h"
#include "platform/engine/Object.h"
#include "platform/engine/Time.h"

namespace ui {

void PopIn::Describe(engine::TypeBuilder<PopIn>& t) {
  t.Field("duration", &PopIn::duration)
      .Field("startScale", &PopIn::startScale)
      .Field("overshoot", &PopIn::overshoot)
      .Field("delay", &PopIn::delay);
}
RG_COMPONENT(PopIn)

float PopIn::ScaleAt(float progress) const {
  // p runs from -1 to 0. At -1 the two terms sum to -1, so eased is 0; at 0 both vanish and eased
  // is 1.
  const float p = engine::Clamp01(progress) - 1;
  // Ease out with a swing: 0 at the start, 1 at the end, above 1 just before it.
  const float eased = 1 + (overshoot + 1) * p * p * p + overshoot * p * p;
  return startScale + (1 - startScale) * eased;
}

void PopIn::Apply() {
  const float t = elapsed_ - delay;
  const float s = ScaleAt(t <= 0 ? 0 : duration > 0 ? t / duration : 1);
  object().SetLocalScale({s, s, 1});
}

void PopIn::OnEnable() {
  elapsed_ = 0;
  Apply();
}

void PopIn::Update() {
  // Once finished, the scale is no longer written, so other code may change it.
  if (finished()) return;
  elapsed_ += engine::Time::unscaledDeltaTime();
  Apply();
}

}  // namespace ui
