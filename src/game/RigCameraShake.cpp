/*
 * Raises a camera's noise gain when a shake is requested and counts the time down in Update, which
 * writes zero in the frame where the timer runs out.
 */
#include "game/RigCameraShake.h"

#include "platform/engine/Object.h"

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

void RigCameraShake::Describe(engine::TypeBuilder<RigCameraShake>& t) {
  t.Field("rigvirtualcamera", &RigCameraShake::rigvirtualcamera)
      .Field("shakeTimer", &RigCameraShake::shakeTimer)
      .Field("startingintensity", &RigCameraShake::startingintensity)
      .Field("shaketimerTotal", &RigCameraShake::shaketimerTotal);
}

void RigCameraShake::shakeCamera(float intensity, float time) {
  if (rigvirtualcamera) rigvirtualcamera->noiseAmplitudeGain = intensity;
  else engine::Log::Warning("RigCameraShake on \"" + object().name() + "\": no virtual camera to shake");
  shakeTimer = time;
  startingintensity = intensity;
  shaketimerTotal = time;
}

void RigCameraShake::Update() {
  // A timer that has run out returns here, so the zero is written once per shake and a gain set
  // elsewhere afterwards is left alone.
  if (shakeTimer <= 0) return;
  shakeTimer -= engine::Time::deltaTime();
  if (shakeTimer <= 0 && rigvirtualcamera) rigvirtualcamera->noiseAmplitudeGain = 0;
}

RG_COMPONENT(RigCameraShake)
