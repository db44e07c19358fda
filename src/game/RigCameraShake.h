#pragma once
// Shakes a virtual camera of the camera rig by turning its noise gain up for a
// time, at full intensity, then off at once.
#include "platform/camrig/VirtualCamera.h"
#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"

class RigCameraShake : public engine::Component {
 public:
  engine::Ref<camrig::VirtualCamera> rigvirtualcamera;  // the camera whose noise is driven
  float shakeTimer = 0;                                 // seconds of shaking left
  float startingintensity = 0;                          // the last intensity requested
  float shaketimerTotal = 0;                            // the last duration requested

  static void Describe(engine::TypeBuilder<RigCameraShake>& t);

  // --- Hooks. ---
  // Counts the shake down; at 0 or less turns the noise off.
  void Update() override;

  // --- Operations. ---
  // Noise gain = intensity for `time` seconds of game time (a new call restarts the time).
  void shakeCamera(float intensity, float time);
};
