/*
 * Turns a character's death into level progress. GoLimpAfterDestruction drops the body, counts the
 * death in GameManager and, when the mission's quota is met, schedules LevelComplete, which saves
 * the next mission and loads the scene through LoadScene. ResetScene is a second way onward,
 * stepping in order at first and then drawing missions at random. Both ways share GameManager's
 * isResetScene flag, so whichever comes first shuts out the other.
 */
#include "ragdoll/KitCharacterController.h"

#include "ads/RemoteValues.h"
#include "game/CameraShake.h"
#include "game/GameManager.h"
#include "game/RigCameraShake.h"
#include "game/Vibration.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Random.h"
#include "platform/kit/LimbJoint.h"
#include "platform/render/ParticleSystem.h"

RG_COMPONENT(KitCharacterController)

void KitCharacterController::Describe(engine::TypeBuilder<KitCharacterController>& t) {
  t.Base<kit::RagdollCharacterController>()
      .Field("isFinish", &KitCharacterController::isFinish)
      .Field("isElectricSpark", &KitCharacterController::isElectricSpark)
      .Field("electricParticle", &KitCharacterController::electricParticle)
      .Field("explosiveparticle", &KitCharacterController::explosiveparticle)
      .Operation("GoLimpAfterDestruction", &KitCharacterController::GoLimpAfterDestruction)
      .Operation("LevelComplete", &KitCharacterController::LevelComplete)
      .Operation("LoadScene", &KitCharacterController::LoadScene)
      .Operation("ResetScene", &KitCharacterController::ResetScene)
      .Operation("GetRandomMissionNo", &KitCharacterController::GetRandomMissionNo);
}

// Can be null, so each caller tests the result before using it.
RemoteValues* KitCharacterController::Facade() const { return RemoteValues::Instance.get(); }

void KitCharacterController::GoLimpAfterDestruction() {
  // Repeated calls stop here; otherwise one character could be counted as several deaths.
  if (isFinish) return;
  isFinish = true;
  if (isElectricSpark)
    for (const auto& p : electricParticle)
      if (render::ParticleSystem* fx = p.get()) fx->Play();
  if (engine::Object* fx = explosiveparticle.get()) fx->SetActive(true);
  for (const auto& ref : limbs)
    if (kit::LimbJoint* limb = ref.get()) {
      limb->SetStrength(0);
      limb->MarkLimp(true);
    }
  SetLimp(true);
  if (kit::LimbJoint* root = rootLimb()) {
    // Position strength is set apart from the limb strengths zeroed above.
    root->SetPositionStrength(0);
    // A floating character drops: the push stops at once, the component goes at the frame's end.
    // The float is a prop's component, above this layer, so it is found by its type name.
    if (engine::Component* floating = root->object().GetComponentByTypeName("FloatRigidbody")) {
      floating->SetEnabled(false);
      root->object().RemoveComponent(floating);
    }
  }

  GameManager* gm = GameManager::Instance.get();
  // The body is already limp at this point; only the counting and the level end are skipped.
  if (!gm) {
    engine::Log::Error("KitCharacterController on \"" + object().name() +
                       "\": no GameManager; the death is not counted");
    return;
  }
  gm->charactersDead += 1;
  if (gm->deadSource) gm->deadSource->Play();
  engine::Object* cam = gm->camera_Obj.get();
  CameraShake* shake = cam ? cam->GetComponent<CameraShake>() : nullptr;
  engine::Object* firstChild = cam && cam->childCount() > 0 ? cam->child(0) : nullptr;
  // The rig's shake is looked for only when the camera object has none. A non-null rigShake also
  // implies a non-null firstChild, which the code below relies on.
  RigCameraShake* rigShake = !shake && firstChild ? firstChild->GetComponent<RigCameraShake>() : nullptr;
  if (shake) shake->isShake = true;
  else if (rigShake) rigShake->shakeCamera(2.5f, 1.0f);
  Vibration::Vibrate(50);

  // Stays 1 when the mission has no entry. With entries {1, 2, 1} and levelNo 1 the quota is 2.
  int quota = 1;
  if (gm->levelNo >= 0 && gm->levelNo < int(gm->NoOfCharacterToDead.size()))
    quota = gm->NoOfCharacterToDead[std::size_t(gm->levelNo)];
  else engine::Log::Error("KitCharacterController: no quota for mission " + std::to_string(gm->levelNo) + "; taking 1");
  // Equality rather than "at least": with a quota of 2, the first death returns here, the second
  // completes the level and a third returns again, so completion is scheduled once.
  if (gm->charactersDead != quota) return;

  // The object to show sits one level deeper when the shake is on the rig: the first child's own
  // first child.
  if (shake && firstChild) firstChild->SetActive(true);
  else if (rigShake && firstChild->childCount() > 0) firstChild->child(0)->SetActive(true);
  if (gm->ControlBtn) gm->ControlBtn->SetActive(true);
  // Logged before LevelComplete raises LevelNo, so the number is that of the level just finished.
  if (RemoteValues* rv = Facade())
    rv->LogLevelCompleteSuccessful("Level_Comp", engine().prefs().GetInt("LevelNo"), 50.0f);
  Invoke("LevelComplete", 1.5f);
  gm->kitCompletion.Reset(this);
}

void KitCharacterController::LevelComplete() {
  GameManager* gm = GameManager::Instance.get();
  if (gm) {
    // Stops a second advance when a scene change is already under way.
    if (gm->isResetScene) return;
    gm->isResetScene = true;
  }
  if (RemoteValues* rv = Facade()) rv->GameOverHome_Interstitial_Ad();
  engine::Prefs& prefs = engine().prefs();
  prefs.SetInt("LevelNo", prefs.GetInt("LevelNo") + 1);
  int t = prefs.GetInt("TempLevelNo");
  // A stored index without a mission in this cycle advances from the mission actually played.
  if ((t < 0 || t >= kMissionCount) && gm) t = gm->levelNo;
  // Wraps after the last mission: for a count of 10, index 8 becomes 9 and index 9 becomes 0.
  prefs.SetInt("TempLevelNo", t <= kMissionCount - 2 ? t + 1 : 0);
  LoadScene();
}

void KitCharacterController::LoadScene() {
  if (RemoteValues* rv = Facade()) rv->Hide_All_Banner_Ad();
  StartRoutine(StartLoadScene(), "StartLoadScene");
}

engine::Routine KitCharacterController::StartLoadScene() {
  // Leaves a short gap between hiding the banners and starting the load.
  co_await engine::WaitForSecondsRealtime{0.25f};
  engine().LoadSceneAsync(kSceneName);
}

void KitCharacterController::ResetScene() {
  if (GameManager* gm = GameManager::Instance.get()) {
    if (gm->isResetScene) return;
    gm->isResetScene = true;
  }
  engine::Prefs& prefs = engine().prefs();
  int n = prefs.GetInt("LevelNo");
  // At 11 this still steps in order and stores 12; the next reset reads 12 and draws at random
  // instead.
  if (n <= 11) {
    prefs.SetInt("LevelNo", n + 1);
    // No wrap here: the gameplay scene maps an index past its missions back into range.
    prefs.SetInt("TempLevelNo", prefs.GetInt("TempLevelNo") + 1);
    engine().LoadSceneAsync(engine().activeSceneName());
    return;
  }
  GetRandomMissionNo();
}

void KitCharacterController::GetRandomMissionNo() {
  engine::Prefs& prefs = engine().prefs();
  int current = prefs.GetInt("TempLevelNo");
  // Index 0 is below the range and is never drawn. The draw repeats while it matches the stored
  // mission, so the same one does not come twice running.
  int drawn = engine::Random::Range(1, kMissionCount);
  while (drawn == current) drawn = engine::Random::Range(1, kMissionCount);
  // LevelNo keeps rising by one per level, while TempLevelNo holds the mission drawn.
  prefs.SetInt("LevelNo", prefs.GetInt("LevelNo") + 1);
  prefs.SetInt("TempLevelNo", drawn);
  LoadScene();
}
