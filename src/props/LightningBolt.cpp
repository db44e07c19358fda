/*
 * Builds a random jagged line on each enable and hands the same points to the core and glow lines.
 * OnEnable also brightens the renderers under flash and keeps their former colours in lit_, which
 * OnDisable uses to put them back. The two hooks must therefore alternate.
 */
#include "props/LightningBolt.h"

#include <algorithm>
#include <random>

#include "platform/engine/Object.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"

RG_COMPONENT(LightningBolt)

void LightningBolt::Describe(engine::TypeBuilder<LightningBolt>& t) {
  t.Field("length", &LightningBolt::length)
      .Field("width", &LightningBolt::width)
      .Field("segments", &LightningBolt::segments)
      .Field("glow", &LightningBolt::glow)
      .Field("flash", &LightningBolt::flash)
      .Field("flashAmount", &LightningBolt::flashAmount)
      .Field("seed", &LightningBolt::seed);
}

std::vector<engine::Vec3> LightningBolt::Zigzag(engine::Vec3 top, engine::Vec3 bottom, int segments, float width,
                                                std::uint64_t strike) {
  // Below 1 this falls back to one straight piece; otherwise n pieces give n + 1 points, so 7 give
  // 8.
  const int n = std::max(segments, 1);
  // Seeded from strike alone, so equal arguments give an equal shape.
  std::mt19937_64 rng(strike * 0x9E3779B97F4A7C15ull + 1);
  std::uniform_real_distribution<float> unit(0, 1);
  std::vector<engine::Vec3> points;
  points.reserve(std::size_t(n) + 1);
  const float half = std::max(width, 0.0f) / 2;
  float side = unit(rng) < 0.5f ? -1.0f : 1.0f;
  for (int i = 0; i <= n; ++i) {
    // Even steps down, each a little longer or shorter, ends fixed.
    float t = float(i) / float(n);
    // Shifts a corner by at most a quarter step either way, so neighbours stay at least half a
    // step apart and the points keep their order.
    if (i > 0 && i < n) t += (unit(rng) - 0.5f) * 0.5f / float(n);
    engine::Vec3 p = i == n ? bottom : top + (bottom - top) * t;
    if (i > 0 && i < n) {
      // Corners swing to alternate sides, so the bolt reads as jagged.
      p.x += side * half * (0.35f + 0.65f * unit(rng));
      side = -side;
    }
    points.push_back(p);
  }
  return points;
}

void LightningBolt::OnEnable() {
  const engine::Vec3 centre = object().position();
  const engine::Vec3 top = centre + engine::Vec3{0, length / 2, 0}, bottom = centre - engine::Vec3{0, length / 2, 0};
  // The strike count changes the shape on each enable, while the same seed replays the same
  // series.
  const auto points = Zigzag(top, bottom, segments, width, std::uint64_t(seed) * 1000003u + std::uint64_t(strikes_));
  ++strikes_;
  for (render::LineRenderer* line : {object().GetComponent<render::LineRenderer>(), glow.get()}) {
    if (!line) continue;
    line->useWorldSpace = true;
    line->positions = points;
  }
  lit_.clear();
  if (engine::Object* f = flash.get())
    for (render::MeshRenderer* r : f->GetComponentsInChildren<render::MeshRenderer>()) {
      auto m = r->ownMaterial();
      // Must be saved before the colour changes below, or OnDisable would restore the bright one.
      lit_.emplace_back(engine::Ref<render::MeshRenderer>(r), m->color);
      // Moves each channel this share of the way to white: at 0.45, 0.2 becomes 0.56. Alpha is
      // kept.
      const float k = engine::Clamp01(flashAmount);
      m->color = {engine::LerpF(m->color.r, 1, k), engine::LerpF(m->color.g, 1, k), engine::LerpF(m->color.b, 1, k),
                  m->color.a};
    }
}

void LightningBolt::OnDisable() {
  for (auto& [r, c] : lit_)
    if (render::MeshRenderer* m = r.get()) m->ownMaterial()->color = c;
  lit_.clear();
}
