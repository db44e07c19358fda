/*
 * Offsets a transform by a random vector each frame while a countdown runs, then puts it back.
 * Awake has to settle camTransform before OnEnable reads through it. Offsets are added to
 * originalPos, not to the current position, so they do not accumulate.
 */
#include "game/CameraShake.h"

#include "platform/engine/Object.h"

#include "platform/engine/Random.h"
#include "platform/engine/Time.h"

void CameraShake::Describe(engine::TypeBuilder<CameraShake>& t) {
  t.Field("camTransform", &CameraShake::camTransform)
      .Field("shakeDuration", &CameraShake::shakeDuration)
      .Field("shakeAmount", &CameraShake::shakeAmount)
      .Field("decreaseFactor", &CameraShake::decreaseFactor)
      .Field("originalPos", &CameraShake::originalPos)
      .Field("isShake", &CameraShake::isShake);
}

void CameraShake::Awake() {
  if (!camTransform) camTransform = &object();
}

void CameraShake::OnEnable() { originalPos = camTransform->localPosition(); }

void CameraShake::Update() {
  if (!isShake) return;
  if (shakeDuration > 0) {
    camTransform->SetLocalPosition(originalPos + engine::Random::insideUnitSphere() * shakeAmount);
    // With decreaseFactor 2, a duration of 0.5 lasts about 0.25 seconds.
    shakeDuration -= engine::Time::deltaTime() * decreaseFactor;
  } else {
    isShake = false;
    shakeDuration = 0.5f;
    camTransform->SetLocalPosition(originalPos);
  }
}

RG_COMPONENT(CameraShake)
