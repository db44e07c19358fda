#pragma once
// Jitters a camera transform around its rest position while `isShake` is set;
// the death report starts it on the gameplay camera. A start while a shake runs
// does not lengthen it.
#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Math.h"

class CameraShake : public engine::Component {
 public:
  engine::Ref<engine::Object> camTransform;  // what shakes; its own object when not set
  float shakeDuration = 0;                   // seconds of shaking left; reset to 0.5 after each shake
  float shakeAmount = 0.7f;                  // radius of the jitter
  float decreaseFactor = 1.0f;               // rate at which shakeDuration runs down
  engine::Vec3 originalPos;                  // rest position (local)
  bool isShake = false;                      // set by a caller to start a shake; cleared when it ends

  static void Describe(engine::TypeBuilder<CameraShake>& t);

  // --- Hooks. ---
  // Uses its own object when no transform is set.
  void Awake() override;
  // Takes the rest position from the transform.
  void OnEnable() override;
  // Jitters while shaking; at the end puts the transform back and re-arms 0.5 s.
  void Update() override;
};
