/*
 * Keeps the list of enabled virtual cameras, picks the live one from it and computes its pose.
 * UpdateState fills one state_ stage by stage, and RunExtensions passes that same object to the
 * extensions, so a position changed after the body stage is the one the aim stage looks from.
 * Damping starts from the state_ left by the previous call, so extension edits to the raw pose
 * carry into the next frame.
 */
#include "platform/camrig/VirtualCamera.h"

#include <algorithm>
#include <cmath>

#include "platform/camrig/RigExtension.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/engine/Time.h"

namespace camrig {

namespace {

// Enabled virtual cameras; entries are removed on disable, so the list holds no stale ones.
std::vector<engine::Ref<VirtualCamera>>& Enabled() {
  static std::vector<engine::Ref<VirtualCamera>> list;
  return list;
}
std::uint64_t g_activations = 0;

// Fraction of the remaining gap closed in `dt` for a damping time: about 99 % after `damping` seconds.
float DampFactor(float damping, float dt) {
  // NaN or infinite damping also snaps to the target, which keeps it out of the pose.
  if (damping <= 0 || !std::isfinite(damping)) return 1;
  // With damping 0.5 and dt 0.1 this is 1 - exp(-0.92), about 0.6. Five such steps leave 0.4^5,
  // about 1 % of the gap, just as one step of 0.5 does, so frame rate does not change the speed.
  return 1 - std::exp(-4.6f * dt / damping);
}

}  // namespace

void VirtualCamera::Describe(engine::TypeBuilder<VirtualCamera>& t) {
  t.Field("priority", &VirtualCamera::priority)
      .Field("follow", &VirtualCamera::follow)
      .Field("lookAt", &VirtualCamera::lookAt)
      .Field("followOffset", &VirtualCamera::followOffset)
      .Field("positionDamping", &VirtualCamera::positionDamping)
      .Field("aimDamping", &VirtualCamera::aimDamping)
      .Field("noiseAmplitudeGain", &VirtualCamera::noiseAmplitudeGain)
      .Field("noiseFrequencyGain", &VirtualCamera::noiseFrequencyGain)
      .Field("noisePositionAmplitude", &VirtualCamera::noisePositionAmplitude)
      .Field("noiseRotationAmplitude", &VirtualCamera::noiseRotationAmplitude)
      .Field("noiseFrequency", &VirtualCamera::noiseFrequency);
}
RG_COMPONENT(VirtualCamera)

void VirtualCamera::OnEnable() {
  activation_ = ++g_activations;
  // A different phase per camera, fixed by activation order (deterministic runs).
  noisePhase_ = float(activation_ % 97) * 1.37f;
  hasPrevious_ = false;
  Enabled().emplace_back(this);
}

void VirtualCamera::OnDisable() {
  auto& list = Enabled();
  list.erase(std::remove_if(list.begin(), list.end(), [this](const auto& r) { return !r || r.get() == this; }),
             list.end());
}

VirtualCamera* VirtualCamera::Live() {
  VirtualCamera* best = nullptr;
  for (const auto& r : Enabled()) {
    VirtualCamera* c = r.get();
    if (!c || !c->isActiveAndEnabled()) continue;
    // Activation numbers are unique, so list order never decides: at equal priority, activation 5
    // beats activation 3.
    if (!best || c->priority > best->priority || (c->priority == best->priority && c->activation_ > best->activation_))
      best = c;
  }
  return best;
}

engine::Vec3 VirtualCamera::NoiseAt(double t, float phaseBase) const {
  // Three incommensurate sines per axis: smooth, never repeating in practice, within [-1, 1].
  auto wave = [&](int a) {
    float p = phaseBase + noisePhase_ + float(a) * 2.1f;
    // The weights 0.5, 0.3 and 0.2 sum to 1, which gives the bound.
    return float(0.5 * std::sin(6.2831853 * t + p) + 0.3 * std::sin(6.2831853 * t * 2.31 + p * 1.7) +
                 0.2 * std::sin(6.2831853 * t * 4.77 + p * 2.9));
  };
  return {wave(0), wave(1), wave(2)};
}

void VirtualCamera::RunExtensions(RigStage stage, float deltaTime) {
  for (RigExtension* ext : object().GetComponents<RigExtension>()) {
    if (!ext->enabled()) continue;
    engine::Engine::Get().Guard(ext, "PostPipelineStage",
                                [&] { ext->PostPipelineStage(*this, stage, state_, deltaTime); });
  }
}

const CameraState& VirtualCamera::UpdateState(float deltaTime) {
  engine::Object& self = object();
  // A camera that was not live last frame starts over instead of gliding from an old pose.
  std::uint64_t frame = engine::Time::frameCount();
  // Last run in frame 10, a call in frame 11 keeps damping, while one in frame 13 snaps.
  if (frame > lastFrame_ + 1) hasPrevious_ = false;
  lastFrame_ = frame;
  CameraState previous = state_;
  // Both corrections are cleared because the noise stage writes them only at nonzero gain; an old
  // shake would otherwise stay in the pose.
  state_.positionCorrection = {};
  state_.orientationCorrection = engine::Quat::Identity();

  // Body.
  if (engine::Object* f = follow.get()) {
    engine::Vec3 desired = f->position() + followOffset;
    state_.rawPosition =
        hasPrevious_ ? engine::Lerp(previous.rawPosition, desired, DampFactor(positionDamping, deltaTime)) : desired;
  } else {
    state_.rawPosition = self.position();
  }
  RunExtensions(RigStage::Body, deltaTime);

  // Aim.
  state_.hasLookAt = false;
  if (engine::Object* l = lookAt.get()) {
    state_.referenceLookAt = l->position();
    state_.hasLookAt = true;
    engine::Vec3 dir = state_.referenceLookAt - state_.rawPosition;
    // A target almost at the camera gives no usable direction, so the object's current rotation is
    // used.
    engine::Quat desired = dir.Length() > 1e-5f ? engine::Quat::LookRotation(dir) : self.rotation();
    state_.rawOrientation =
        hasPrevious_ ? engine::Quat::Slerp(previous.rawOrientation, desired, DampFactor(aimDamping, deltaTime))
                     : desired;
  } else {
    state_.rawOrientation = self.rotation();
  }
  RunExtensions(RigStage::Aim, deltaTime);

  // Noise.
  float gain = std::isfinite(noiseAmplitudeGain) ? noiseAmplitudeGain : 0;
  float freq = std::isfinite(noiseFrequency * noiseFrequencyGain) ? noiseFrequency * noiseFrequencyGain : 0;
  // Summing cycles per frame, 0.04 for 0.02 s at 2 Hz, lets the frequency change without a jump in
  // the noise.
  noiseTime_ += double(deltaTime) * freq;
  if (gain != 0) {
    // The second phase base keeps rotation from moving in step with position.
    engine::Vec3 p = NoiseAt(noiseTime_, 0.0f), r = NoiseAt(noiseTime_, 5.3f);
    state_.positionCorrection = engine::Scale(p, noisePositionAmplitude) * gain;
    engine::Vec3 e = engine::Scale(r, noiseRotationAmplitude) * gain;
    state_.orientationCorrection = engine::Quat::Euler(e);
  }
  RunExtensions(RigStage::Noise, deltaTime);

  // Finalize.
  RunExtensions(RigStage::Finalize, deltaTime);

  hasPrevious_ = true;
  // Only the raw pose is written: without a follow target the next frame reads this position back,
  // and a stored shake would accumulate.
  self.SetPositionAndRotation(state_.rawPosition, state_.rawOrientation);
  return state_;
}

}  // namespace camrig
