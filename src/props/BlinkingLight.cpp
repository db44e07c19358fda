#include "props/BlinkingLight.h"

#include <cmath>

#include "platform/engine/Object.h"
#include "platform/engine/Time.h"
#include "platform/render/MeshRenderer.h"

RG_COMPONENT(BlinkingLight)

void BlinkingLight::Describe(engine::TypeBuilder<BlinkingLight>& t) {
  t.Field("onColor", &BlinkingLight::onColor)
      .Field("offColor", &BlinkingLight::offColor)
      .Field("period", &BlinkingLight::period)
      .Field("onShare", &BlinkingLight::onShare)
      .Field("phase", &BlinkingLight::phase)
      .Field("phasePerMetre", &BlinkingLight::phasePerMetre);
}

bool BlinkingLight::OnAt(double time) const {
  if (!(period > 0) || !std::isfinite(period)) return true;
  const double t = std::fmod(time + double(phase), double(period));
  return (t < 0 ? t + period : t) < double(period) * double(engine::Clamp01(onShare));
}

void BlinkingLight::Update() {
  // The renderer found last time is still the object's first one while it
  // lives (components are only ever added after it); once gone, look again.
  render::MeshRenderer* r = renderer_.get();
  if (!r) {
    r = object().GetComponent<render::MeshRenderer>();
    if (!r) return;
    renderer_.Reset(r);
  }
  const double shift = double(phasePerMetre) * double(object().position().x);
  r->ownMaterial()->color = OnAt(engine::Time::time() + shift) ? onColor : offColor;
}
