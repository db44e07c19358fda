#pragma once
// A particle effect: a burst and/or a steady emission of small glowing quads
// from a sphere around the object, simulated on game time (headless too, so
// effects can be tested without a window).
//
// The effect presets set the look of the game's stock effects in one field:
// "Explosion" (a hot fireball burst with smoke), "ElectricSpark" (fast blue-white
// sparks), "AcidBubbles" (slow rising green bubbles, looping), "LightningBurst"
// (a bright white-violet flash), "Flash" (a few huge white-hot blobs for a
// tenth of a second: the blink of a blast), "Debris" (dark chunks flung out and
// falling), "Smoke" (slow grey puffs rising for a while), "HitSpark" (a short
// spray of yellow sparks where a body strikes something hard). A preset
// replaces the emission values below when the system is created; "Custom"
// keeps them as set.
//
// A system marked `detail` is an extra layer of an effect (a blast's flash and
// debris, impact sparks): at low quality it does not play at all.
#include <vector>

#include "platform/engine/FieldTraits.h"
#include "platform/engine/Math.h"
#include "platform/render/RenderComponent.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace render {

enum class ParticleEffect {
  Custom,
  Explosion,
  ElectricSpark,
  AcidBubbles,
  LightningBurst,
  Flash,
  Debris,
  Smoke,
  HitSpark
};

struct Particle {
  engine::Vec3 position;
  engine::Vec3 velocity;
  float age = 0;
  float lifetime = 1;
  float size = 0.1f;
  engine::Color color;
};

class ParticleSystem : public RenderComponent {
 public:
  ParticleEffect effect = ParticleEffect::Custom;
  // Seconds of one emission cycle; with `loop` the cycle repeats.
  float duration = 1;
  bool loop = false;
  bool playOnAwake = true;
  float startLifetime = 1;
  float startSpeed = 3;
  float startSize = 0.15f;
  engine::Color startColor{1, 0.8f, 0.4f, 1};
  engine::Color endColor{1, 0.3f, 0.1f, 0};
  // Multiplies the world's gravity (9.81 downward).
  float gravityModifier = 0;
  // Particles emitted at once when a cycle starts.
  int burstCount = 30;
  // Particles per second during a cycle.
  float rateOverTime = 0;
  int maxParticles = 500;
  // Radius of the emission sphere.
  float shapeRadius = 0.1f;
  // Scale the start values of new particles (an effect's size factor).
  float startSizeMultiplier = 1;
  float startSpeedMultiplier = 1;
  float startLifetimeMultiplier = 1;
  // An extra layer of an effect, left out at low quality.
  bool detail = false;

  static void Describe(engine::TypeBuilder<ParticleSystem>& t);

  void Awake() override;
  void Update() override;

  // Starts (or restarts) a cycle: the burst is emitted at once.
  void Play();
  // Stops emitting; live particles finish their lives.
  void Stop();
  // Removes every live particle.
  void Clear();
  // Emits `count` particles now.
  void Emit(int count);
  bool isPlaying() const { return playing_; }
  int particleCount() const { return int(particles_.size()); }
  // The live particles. Their colours follow their ages and are worked out
  // here, when they are read (to draw them, by a test), not every step: a run
  // that draws nothing never needs them.
  const std::vector<Particle>& particles() const {
    if (colorsDue_) FillColors();
    return particles_;
  }
  engine::Bounds bounds() const override;
  // Sets the emission values of a preset.
  void ApplyEffect(ParticleEffect e);

 private:
  void Simulate(float dt);
  // Gives every particle the colour of its age between the colours of the
  // last step, as that step would have.
  void FillColors() const;
  mutable std::vector<Particle> particles_;
  // The last step left the colours to FillColors, from these two.
  mutable bool colorsDue_ = false;
  engine::Color stepStart_, stepEnd_;
  bool playing_ = false;
  float cycleTime_ = 0;
  float emitDebt_ = 0;
};

}  // namespace render

namespace engine {
// Effects are written by name in scene data ("Explosion", ...).
template <>
struct FieldTraits<render::ParticleEffect, void> {
  static const char* Name() {
    return "effect (Custom, Explosion, ElectricSpark, AcidBubbles, LightningBurst, Flash, Debris, Smoke or HitSpark)";
  }
  static std::string Read(const nlohmann::json& v, render::ParticleEffect& out, RefResolver&);
  static nlohmann::json Write(render::ParticleEffect e);
};
}  // namespace engine
