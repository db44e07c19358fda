/*
 * Animates a fixed set of spheres from two parallel vectors: an object in bubbles_ and its spot
 * and age in state_ share one index. Awake seeds rng_, fills both vectors and ends with a first
 * Update. Later frames only age the entries, and an entry whose age passes the span draws a new
 * spot from rng_.
 */
#include "props/AcidBubbles.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/engine/Time.h"
#include "platform/render/MeshRenderer.h"

RG_COMPONENT(AcidBubbles)

void AcidBubbles::Describe(engine::TypeBuilder<AcidBubbles>& t) {
  t.Field("count", &AcidBubbles::count)
      .Field("area", &AcidBubbles::area)
      .Field("size", &AcidBubbles::size)
      .Field("life", &AcidBubbles::life)
      .Field("rise", &AcidBubbles::rise)
      .Field("material", &AcidBubbles::material)
      .Field("seed", &AcidBubbles::seed);
}

engine::Vec3 AcidBubbles::NewSpot() {
  // A small linear congruential sequence: enough to scatter bubbles, and apart from the game's random source.
  auto next = [&] {
    rng_ = rng_ * 6364136223846793005ull + 1442695040888963407ull;
    // Bits 40 to 63 divided by 2^24 give 0 up to, but not including, 1; a float holds 24 bits
    // exactly.
    return float((rng_ >> 40) & 0xFFFFFF) / float(0x1000000);
  };
  // Braces evaluate left to right, so x takes the first draw: 0.75 with area.x 1.2 gives 0.6.
  return {(next() * 2 - 1) * area.x, 0, (next() * 2 - 1) * area.y};
}

void AcidBubbles::Awake() {
  if (!bubbles_.empty()) return;
  rng_ = std::uint64_t(seed) * 0x9E3779B97F4A7C15ull + 7;
  const int n = std::max(count, 0);
  engine::Engine& e = object().engine();
  e.BeginBuild();
  for (int i = 0; i < n; ++i) {
    engine::Object* b = e.CreateObject("Bubble", &object());
    auto* r = b->AddComponent<render::MeshRenderer>();
    r->mesh = render::PrimitiveType::SmallSphere;
    r->material = material;
    // Both vectors must grow together, since Update indexes them alike. With 7 bubbles and a life
    // of 1.4 the starting ages are 0, 0.2 and so on up to 1.2.
    bubbles_.push_back(b);
    // Spread over one life, so they do not all pop together.
    state_.push_back({NewSpot(), life * float(i) / float(std::max(n, 1))});
  }
  e.EndBuild();
  Update();
}

void AcidBubbles::Update() {
  const float span = life > 0.05f ? life : 0.05f;
  const float dt = engine::Time::deltaTime();
  for (std::size_t i = 0; i < bubbles_.size(); ++i) {
    Bubble& b = state_[i];
    b.age += dt;
    if (b.age >= span) {
      // Keeps the overshoot, so an age of 1.45 with a span of 1.4 restarts at 0.05, and a frame
      // longer than a whole life still lands below the span.
      b.age = std::fmod(b.age, span);
      b.spot = NewSpot();
    }
    const float t = b.age / span;  // 0 to 1
    // The root makes growth fast at first: a quarter of the way through its life a bubble has half
    // its full size.
    const float d = size * std::sqrt(t);
    bubbles_[i]->SetLocalPosition(b.spot + engine::Vec3{0, rise * t, 0});
    bubbles_[i]->SetLocalScale({d, d * 0.85f, d});
  }
}
