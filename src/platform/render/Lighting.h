#pragma once
// The look of a lit frame, worked out on the CPU so it can be checked without a
// GPU: the quality levels and what each asks of the backend, the key light's
// shadow box fitted around the stage, and the sky's colour by elevation.
#include <string>

#include "platform/engine/Bounds.h"
#include "platform/engine/Math.h"

namespace render {

// How much of the look is drawn. Low draws no shadows and thins the particle
// effects; medium draws a shadow map with one filtered tap; high a larger map
// with four taps, for soft edges.
enum class Quality { Low, Medium, High };

struct QualitySettings {
  int shadowMapSize = 0;   // texels per side; 0: no shadow pass at all
  int shadowTaps = 0;      // filtered shadow-map samples per pixel
  int particleStride = 1;  // every Nth particle of an effect is drawn
};

QualitySettings SettingsFor(Quality q);
const char* QualityName(Quality q);
// The quality the frame is drawn at (high until a renderer sets it): effects
// read it to leave out their extra layers at low quality, headless too.
Quality CurrentQuality();
void SetCurrentQuality(Quality q);
// "low", "medium" or "high"; false (and `out` unchanged) for anything else.
bool ParseQuality(const std::string& text, Quality& out);

// World to the shadow map's clip space: an orthographic view along
// `lightDirection` whose box holds all of `stage` (x, y and depth within -1..1),
// so every caster and receiver inside `stage` lands on the map.
engine::Mat4 FitShadowMatrix(engine::Vec3 lightDirection, const engine::Bounds& stage);

// The sky behind the stage: `zenith` straight up, `horizon` a pale haze at eye
// height, `ground` the far land below the horizon fading into the haze.
struct SkyColors {
  engine::Color zenith, horizon, ground;
};
// The sky's colour seen along a direction whose sine of elevation is `elevation`
// (1 straight up, 0 level, -1 straight down).
engine::Color SkyAt(const SkyColors& sky, float elevation);

}  // namespace render
