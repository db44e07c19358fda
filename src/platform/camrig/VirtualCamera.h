#pragma once
// A virtual camera: a description of where the real camera should be. The live
// one (highest priority among the enabled, active ones; the most recently
// enabled wins a tie) is run by the RigCameraDriver on the scene's camera every
// frame, through its pipeline: body (follow), aim (look at), noise, finalize.
// After each stage, every enabled RigExtension on this object is called.
#include <cstdint>
#include <vector>

#include "platform/camrig/CameraState.h"
#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Math.h"

namespace camrig {

class VirtualCamera : public engine::Component {
 public:
  int priority = 10;                                   // higher wins
  engine::Ref<engine::Object> follow;                  // the body stage places the camera relative to it
  engine::Ref<engine::Object> lookAt;                  // the aim stage turns the camera toward it
  engine::Vec3 followOffset{0, 0, -10};                // world offset from the follow target
  float positionDamping = 0;                           // seconds to close most of the gap; 0 = rigid
  float aimDamping = 0;                                // seconds to turn most of the way; 0 = at once
  float noiseAmplitudeGain = 0;                        // scales the noise amplitudes; 0 = still
  float noiseFrequencyGain = 1;                        // scales the noise frequency
  engine::Vec3 noisePositionAmplitude{0.1f, 0.1f, 0};  // world units at gain 1
  engine::Vec3 noiseRotationAmplitude{0.5f, 0.5f, 1};  // degrees at gain 1
  float noiseFrequency = 2;                            // hertz at frequency gain 1

  static void Describe(engine::TypeBuilder<VirtualCamera>& t);

  // --- Hooks. ---
  // Takes part in the choice of the live camera.
  void OnEnable() override;
  // Leaves the choice; its next activation starts from a fresh state.
  void OnDisable() override;

  // --- Operations. ---
  // Sets the follow target (empty: stay where the camera's object is).
  void SetFollow(engine::Object* target) { follow.Reset(target); }
  // Sets the look-at target (empty: keep the camera's object's rotation).
  void SetLookAt(engine::Object* target) { lookAt.Reset(target); }
  // Runs the pipeline for one frame of `deltaTime` and returns the new state;
  // the raw pose is also written to this camera's own object.
  const CameraState& UpdateState(float deltaTime);
  // The state computed by the last UpdateState.
  const CameraState& state() const { return state_; }
  // Order of the last enabling, for ties of priority.
  std::uint64_t activationSequence() const { return activation_; }

  // The live camera among the enabled, active virtual cameras; null when none.
  static VirtualCamera* Live();

 private:
  void RunExtensions(RigStage stage, float deltaTime);
  engine::Vec3 NoiseAt(double t, float phaseBase) const;

  CameraState state_;
  bool hasPrevious_ = false;
  double noiseTime_ = 0;
  float noisePhase_ = 0;
  std::uint64_t activation_ = 0;
  std::uint64_t lastFrame_ = 0;
};

}  // namespace camrig
