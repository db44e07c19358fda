/*
 * Emits, moves, fades and removes particles, and converts effect names in scene data. Awake()
 * applies the preset before Play(), which needs its burst count; Simulate(), called by Update()
 * with the frame's time, adds the steady stream, moves the particles and drops expired ones. It
 * leaves the colours marked as due, and FillColors() works them out later from the ages. Stop()
 * ends emission alone: living particles go on until they expire or Clear() drops them.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <iterator>

#include "platform/engine/ComponentType.h"
#include "platform/engine/Object.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/render/Lighting.h"

namespace render {

using engine::Color;
using engine::Vec3;

void ParticleSystem::Describe(engine::TypeBuilder<ParticleSystem>& t) {
  t.Field("effect", &ParticleSystem::effect)
      .Field("duration", &ParticleSystem::duration)
      .Field("loop", &ParticleSystem::loop)
      .Field("playOnAwake", &ParticleSystem::playOnAwake)
      .Field("startLifetime", &ParticleSystem::startLifetime)
      .Field("startSpeed", &ParticleSystem::startSpeed)
      .Field("startSize", &ParticleSystem::startSize)
      .Field("startColor", &ParticleSystem::startColor)
      .Field("endColor", &ParticleSystem::endColor)
      .Field("gravityModifier", &ParticleSystem::gravityModifier)
      .Field("burstCount", &ParticleSystem::burstCount)
      .Field("rateOverTime", &ParticleSystem::rateOverTime)
      .Field("maxParticles", &ParticleSystem::maxParticles)
      .Field("shapeRadius", &ParticleSystem::shapeRadius)
      .Field("startSizeMultiplier", &ParticleSystem::startSizeMultiplier)
      .Field("startSpeedMultiplier", &ParticleSystem::startSpeedMultiplier)
      .Field("startLifetimeMultiplier", &ParticleSystem::startLifetimeMultiplier)
      .Field("detail", &ParticleSystem::detail)
      .Operation("Play", &ParticleSystem::Play)
      .Operation("Stop", &ParticleSystem::Stop)
      .Operation("Clear", &ParticleSystem::Clear);
}
RG_COMPONENT(ParticleSystem)

void ParticleSystem::ApplyEffect(ParticleEffect e) {
  struct Preset {
    float duration, lifetime, speed, size, gravity, rate, radius;
    int burst;
    bool loop;
    Color start, end;
  };
  // Indexed by effect number minus one, as Custom has no entry, so the order has to follow the
  // enum.
  static const Preset presets[] = {
      // Explosion: hot core fading to rising grey smoke.
      {1.0f, 0.9f, 6.0f, 0.3f, -0.15f, 0, 0.3f, 60, false, {1.0f, 0.55f, 0.12f, 1}, {0.42f, 0.38f, 0.38f, 0}},
      // Electric spark: fast, tiny, short-lived, falling a little.
      {0.5f, 0.35f, 9.0f, 0.08f, 0.4f, 0, 0.05f, 40, false, {0.8f, 0.92f, 1.0f, 1}, {0.35f, 0.45f, 1.0f, 0}},
      // Acid bubbles: slow, rising, steady.
      {2.0f, 1.6f, 0.6f, 0.18f, -0.12f, 12, 0.6f, 5, true, {0.55f, 1.0f, 0.3f, 0.9f}, {0.3f, 0.85f, 0.2f, 0}},
      // Lightning burst: a bright white-violet flash.
      {0.6f, 0.5f, 7.0f, 0.25f, 0, 0, 0.2f, 50, false, {1, 1, 1, 1}, {0.7f, 0.5f, 1.0f, 0}},
      // Flash: three huge white-hot blobs that hardly move and are gone in a blink.
      {0.12f, 0.14f, 0.4f, 2.4f, 0, 0, 0.15f, 3, false, {1, 0.97f, 0.85f, 1}, {1, 0.75f, 0.35f, 0}},
      // Debris: dark chunks flung fast and falling back under full gravity.
      {0.5f, 1.3f, 7.5f, 0.13f, 1.0f, 0, 0.25f, 26, false, {0.22f, 0.17f, 0.13f, 1}, {0.16f, 0.13f, 0.11f, 0}},
      // Smoke: slow grey puffs that rise and thin out over two seconds.
      {1.2f, 2.2f, 0.9f, 0.6f, -0.08f, 14, 0.5f, 10, false, {0.33f, 0.31f, 0.3f, 0.75f}, {0.62f, 0.62f, 0.62f, 0}},
      // Hit spark: a short hot spray, a little gravity.
      {0.2f, 0.3f, 6.0f, 0.1f, 0.8f, 0, 0.05f, 24, false, {1, 0.95f, 0.6f, 1}, {1, 0.45f, 0.1f, 0}},
  };
  // Custom keeps the fields as they were set. Any other effect overwrites the ones below, also on
  // Awake(); the three multipliers and maxParticles are left alone, so they can still tune a
  // preset.
  if (e == ParticleEffect::Custom) return;
  const Preset& p = presets[int(e) - 1];
  effect = e;
  duration = p.duration;
  startLifetime = p.lifetime;
  startSpeed = p.speed;
  startSize = p.size;
  gravityModifier = p.gravity;
  rateOverTime = p.rate;
  shapeRadius = p.radius;
  burstCount = p.burst;
  loop = p.loop;
  startColor = p.start;
  endColor = p.end;
}

void ParticleSystem::Awake() {
  ApplyEffect(effect);
  if (playOnAwake) Play();
}

void ParticleSystem::Play() {
  // Leaves before anything is emitted, so a detail effect adds no particles at low quality.
  if (detail && CurrentQuality() == Quality::Low) return;
  playing_ = true;
  // The clock and the emission remainder start over, but particles from an earlier run stay alive
  // beside the new burst.
  cycleTime_ = 0;
  emitDebt_ = 0;
  Emit(burstCount);
}

void ParticleSystem::Stop() { playing_ = false; }

void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::Emit(int count) {
  if (count <= 0) return;
  // Those alive keep the colours of the last step; the new ones start at startColor.
  if (colorsDue_) FillColors();
  const Vec3 origin = object().position();
  for (int i = 0; i < count && int(particles_.size()) < maxParticles; ++i) {
    // Positions are in world space, so particles already out do not follow the object when it
    // moves. Once maxParticles are alive, the rest of the count is dropped.
    Particle p;
    p.position = origin + engine::Random::insideUnitSphere() * shapeRadius;
    p.velocity = engine::Random::onUnitSphere() * (startSpeed * startSpeedMultiplier);
    // The floor keeps the lifetime above zero, as FillColors() divides by it.
    p.lifetime = std::max(0.01f, startLifetime * startLifetimeMultiplier);
    p.size = startSize * startSizeMultiplier;
    p.color = startColor;
    particles_.push_back(p);
  }
}

void ParticleSystem::Update() { Simulate(engine::Time::deltaTime()); }

void ParticleSystem::Simulate(float dt) {
  // Every colour is worked out again from the ages this step leaves.
  colorsDue_ = false;
  if (playing_) {
    cycleTime_ += dt;
    emitDebt_ += rateOverTime * dt;
    // Whole particles are emitted and the fraction carries over, so the rate holds at any frame
    // time. At 12 per second and dt 0.05 the debt is 0.6, which emits none; the next step makes it
    // 1.2, which emits one and keeps 0.2.
    const int n = int(emitDebt_);
    emitDebt_ -= float(n);
    Emit(n);
    if (cycleTime_ >= duration) {
      if (loop) {
        // A looping effect repeats its burst each cycle; one that does not loop stops emitting
        // here, while its particles live out their time.
        cycleTime_ = 0;
        Emit(burstCount);
      } else {
        playing_ = false;
      }
    }
  }
  // A negative modifier makes particles rise: -0.15 gives about +1.47 units per second squared.
  const float g = -9.81f * gravityModifier * dt;
  for (Particle& p : particles_) {
    // Particles emitted earlier in this step are aged and moved by the full dt as well.
    p.age += dt;
    p.velocity.y += g;
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  // The colours are copied so that a later change to startColor or endColor does not alter the
  // fill still due for this step.
  stepStart_ = startColor;
  stepEnd_ = endColor;
  colorsDue_ = true;
}

// Covers the whole list, so Emit() has to run a pending fill before it appends; otherwise new
// particles would lose their startColor to the copied one.
void ParticleSystem::FillColors() const {
  for (Particle& p : particles_) {
    // An explosion particle of lifetime 0.9 at age 0.45 has t = 0.5: red is halfway from 1.0 to
    // 0.42, at 0.71, and alpha is 0.5.
    const float t = engine::Clamp01(p.age / p.lifetime);
    p.color = {engine::LerpF(stepStart_.r, stepEnd_.r, t), engine::LerpF(stepStart_.g, stepEnd_.g, t),
               engine::LerpF(stepStart_.b, stepEnd_.b, t), engine::LerpF(stepStart_.a, stepEnd_.a, t)};
  }
  colorsDue_ = false;
}

engine::Bounds ParticleSystem::bounds() const {
  if (particles_.empty()) return {object().position(), {}};
  engine::Bounds b{particles_[0].position, {}};
  // Positions are world positions already, so no transform is applied.
  for (const Particle& p : particles_) b.Encapsulate(p.position);
  return b;
}

}  // namespace render

namespace engine {

namespace {
// A name's place in this list is the effect's number, used directly by Read() and Write(), so the
// order has to match the enum.
const char* kEffectNames[] = {"Custom", "Explosion", "ElectricSpark", "AcidBubbles", "LightningBurst",
                              "Flash",  "Debris",    "Smoke",         "HitSpark"};
constexpr int kEffectCount = int(std::size(kEffectNames));
}  // namespace

std::string FieldTraits<render::ParticleEffect, void>::Read(const nlohmann::json& v, render::ParticleEffect& out,
                                                            RefResolver&) {
  if (v.is_string())
    for (int i = 0; i < kEffectCount; ++i)
      if (v.get<std::string>() == kEffectNames[i]) {
        out = render::ParticleEffect(i);
        return {};
      }
  // An unknown name also falls through to here, fails the number test and ends as a type error
  // with `out` unchanged.
  if (v.is_number_integer() && v.get<std::int64_t>() >= 0 && v.get<std::int64_t>() < kEffectCount) {
    out = render::ParticleEffect(int(v.get<std::int64_t>()));
    return {};
  }
  return TypeError(Name(), v);
}

nlohmann::json FieldTraits<render::ParticleEffect, void>::Write(render::ParticleEffect e) {
  // Indexes without a range check, so `e` has to be one of the named effects.
  return kEffectNames[int(e)];
}

}  // namespace engine
