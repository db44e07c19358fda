/*
 * Sets up a mission's view once, in Start, by swapping camera objects or by moving the existing
 * camera, and then optionally turns a light. The GameManager may be absent; when present, its
 * camera_Obj is either redirected to the new camera or used to find the shake whose rest position
 * needs updating.
 */
#include "game/ChangeCamPos.h"

#include "game/CameraShake.h"
#include "game/GameManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"

RG_COMPONENT(ChangeCamPos)

void ChangeCamPos::Describe(engine::TypeBuilder<ChangeCamPos>& t) {
  t.Field("mainCam", &ChangeCamPos::mainCam)
      .Field("camPos", &ChangeCamPos::camPos)
      .Field("isCamChange", &ChangeCamPos::isCamChange)
      .Field("NewCam", &ChangeCamPos::NewCam)
      .Field("isDirectionLightChange", &ChangeCamPos::isDirectionLightChange)
      .Field("directionalLight", &ChangeCamPos::directionalLight);
}

void ChangeCamPos::Start() {
  GameManager* manager = GameManager::Instance.get();
  if (isCamChange) {
    if (engine::Object* cam = mainCam.get()) cam->SetActive(false);
    if (engine::Object* cam = NewCam.get()) {
      cam->SetActive(true);
      if (manager) manager->camera_Obj = NewCam;
    } else {
      engine::Log::Warning("ChangeCamPos on " + object().name() + ": isCamChange without a NewCam");
    }
  } else if (mainCam && camPos) {
    mainCam->SetPositionAndRotation(camPos->position(), camPos->rotation());
    // Shakes jitter around a rest position taken when the camera was enabled;
    // without this they would snap the camera back to where it was.
    engine::Object* shaken = manager ? manager->camera_Obj.get() : nullptr;
    // CameraShake keeps its rest position in local space, so the local position is read back after
    // the world-space move above; the two differ under a moved parent.
    if (CameraShake* shake = shaken ? shaken->GetComponent<CameraShake>() : nullptr)
      if (engine::Object* t = shake->camTransform.get()) shake->originalPos = t->localPosition();
  } else {
    engine::Log::Warning("ChangeCamPos on " + object().name() + ": no mainCam or camPos to move it to");
  }
  // Independent of the camera branches, so the light turns even after one that only warned.
  if (isDirectionLightChange)
    if (engine::Object* light = directionalLight.get()) light->SetEulerAngles(kLightEuler);
}
