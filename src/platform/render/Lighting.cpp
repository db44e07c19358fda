#include "platform/render/Lighting.h"

#include <algorithm>
#include <cmath>

namespace render {

using engine::Color;
using engine::Mat4;
using engine::Vec3;

QualitySettings SettingsFor(Quality q) {
  switch (q) {
    case Quality::Low: return {0, 0, 2};
    case Quality::Medium: return {768, 1, 1};
    case Quality::High: return {1024, 4, 1};
  }
  return {};
}

namespace {
Quality currentQuality = Quality::High;
}

Quality CurrentQuality() { return currentQuality; }
void SetCurrentQuality(Quality q) { currentQuality = q; }

const char* QualityName(Quality q) {
  switch (q) {
    case Quality::Low: return "low";
    case Quality::Medium: return "medium";
    case Quality::High: return "high";
  }
  return "high";
}

bool ParseQuality(const std::string& text, Quality& out) {
  for (Quality q : {Quality::Low, Quality::Medium, Quality::High})
    if (text == QualityName(q)) {
      out = q;
      return true;
    }
  return false;
}

Mat4 FitShadowMatrix(Vec3 lightDirection, const engine::Bounds& stage) {
  Vec3 dir = lightDirection.Normalized();
  if (dir.Length() < 0.5f) dir = {0, -1, 0};
  // Any up that is not along the light will do; the box is fitted afterwards.
  const Vec3 up = std::fabs(dir.y) > 0.99f ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
  const float radius = std::max(stage.extents.Length(), 0.01f);
  const Vec3 eye = stage.center - dir * (radius * 2);
  const Mat4 view = Mat4::LookAt(eye, stage.center, up);
  // The stage's corners in light space give the tightest box along these axes.
  Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
  for (int i = 0; i < 8; ++i) {
    const Vec3 e = stage.extents;
    const Vec3 c = view.MultiplyPoint(stage.center + Vec3{i & 1 ? e.x : -e.x, i & 2 ? e.y : -e.y, i & 4 ? e.z : -e.z});
    lo = {std::min(lo.x, c.x), std::min(lo.y, c.y), std::min(lo.z, c.z)};
    hi = {std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z)};
  }
  // A little margin on each axis, so surfaces on the box's faces are not clipped.
  const Vec3 pad = (hi - lo) * 0.02f + Vec3{0.02f, 0.02f, 0.02f};
  lo = lo - pad;
  hi = hi + pad;
  // Light space looks along -z: near is -hi.z, far is -lo.z.
  Mat4 ortho;
  ortho.at(0, 0) = 2 / (hi.x - lo.x);
  ortho.at(0, 3) = -(hi.x + lo.x) / (hi.x - lo.x);
  ortho.at(1, 1) = 2 / (hi.y - lo.y);
  ortho.at(1, 3) = -(hi.y + lo.y) / (hi.y - lo.y);
  const float n = -hi.z, f = -lo.z;
  ortho.at(2, 2) = -2 / (f - n);
  ortho.at(2, 3) = -(f + n) / (f - n);
  return ortho * view;
}

namespace {
Color Mix(Color a, Color b, float t) {
  return {engine::LerpF(a.r, b.r, t), engine::LerpF(a.g, b.g, t), engine::LerpF(a.b, b.b, t), 1};
}
float Smooth(float e0, float e1, float x) {
  const float t = engine::Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}
}  // namespace

Color SkyAt(const SkyColors& sky, float elevation) {
  const float e = engine::Clamp(elevation, -1, 1);
  // Above the horizon the haze thins quickly into the zenith's blue; below it
  // the far land shows through the haze within a few degrees.
  if (e >= 0) return Mix(sky.horizon, sky.zenith, std::pow(Smooth(0, 0.4f, e), 0.6f));
  return Mix(sky.horizon, sky.ground, Smooth(0, 0.12f, -e));
}

}  // namespace render
