/*
 * Plays one mission per scene load. Start turns the stored index into a playable one and activates
 * that mission; OnLevelComplete counts deaths, and the one that meets the quota schedules
 * LevelComplete. While that delayed call is pending the win is not yet stored, so NextLevel and
 * OpenRewardScreen test for it and cancel it before they act. LevelComplete and OpenRewardScreen
 * both save through StoreWin, and isResetScene is the shared latch that stops a restart and a win
 * from both leaving the scene.
 */
#include "game/GameManager.h"

#include "ads/RemoteValues.h"
#include "game/CameraShake.h"
#include "game/DeathSlowMotion.h"
#include "game/LevelData.h"
#include "game/LoadingManager.h"
#include "game/RigCameraShake.h"
#include "game/Vibration.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"

namespace {
constexpr const char* kGameplayScene = "GamePlay Puppet";
}

void GameManager::Describe(engine::TypeBuilder<GameManager>& t) {
  t.Field("levelNo", &GameManager::levelNo)
      .Field("missions", &GameManager::missions)
      .Field("currentMission", &GameManager::currentMission)
      .Field("NoOfCharacterToDead", &GameManager::NoOfCharacterToDead)
      .Field("charactersDead", &GameManager::charactersDead)
      .Field("isEditor", &GameManager::isEditor)
      .Field("LevelNoTxt", &GameManager::LevelNoTxt)
      .Field("GoalTxt", &GameManager::GoalTxt)
      .Field("ControlBtn", &GameManager::ControlBtn)
      .Field("levelComplete", &GameManager::levelComplete)
      .Field("settingPanel", &GameManager::settingPanel)
      .Field("Loading", &GameManager::Loading)
      .Field("isResetScene", &GameManager::isResetScene)
      .Field("camera_Obj", &GameManager::camera_Obj)
      .Field("characterSelectionPanel", &GameManager::characterSelectionPanel)
      .Field("isInGamePlay", &GameManager::isInGamePlay)
      .Field("characters", &GameManager::characters)
      .Field("characterCam", &GameManager::characterCam)
      .Field("charSelection", &GameManager::charSelection)
      .Field("charSelectionBtn", &GameManager::charSelectionBtn)
      .Field("isDragOnScreen", &GameManager::isDragOnScreen)
      .Field("deadSource", &GameManager::deadSource)
      .Field("levelNoAdd", &GameManager::levelNoAdd)
      .Field("isNothanksCmp", &GameManager::isNothanksCmp)
      .Field("rewardScreen", &GameManager::rewardScreen)
      .Operation("OpenRewardScreen", &GameManager::OpenRewardScreen)
      .Operation("ResetScene", &GameManager::ResetScene)
      .Operation("NextLevel", &GameManager::NextLevel)
      .Operation("OpenSettingPanel", &GameManager::OpenSettingPanel)
      .Operation("CloseSettingPanel", &GameManager::CloseSettingPanel)
      .Operation("OpenCharacterPanel", &GameManager::OpenCharacterPanel)
      .Operation("OnLevelComplete", &GameManager::OnLevelComplete)
      .Operation("LevelComplete", &GameManager::LevelComplete)
      .Operation("LoadScene", &GameManager::LoadScene)
      .Operation("GetRandomMissionNo", &GameManager::GetRandomMissionNo);
}

void GameManager::Awake() {
  if (!Instance) Instance = this;
}

// Turns any stored index into one this scene can play, without rewriting the preference. With 37
// missions a stored 40 plays 40 % 37 = 3, while a scene with 40 missions plays a stored 38 as it
// is. An empty list counts as 37 missions, so the result can still lie outside the list.
int GameManager::MissionIndexFor(int stored) {
  // Each gameplay scene has its own number of missions ("GamePlay Puppet" 37,
  // "GamePlay" 40); the stored index is shared between them.
  const int count = missions.empty() ? kMissionCount : int(missions.size());
  // Negatives are caught before the remainder, because in C++ -1 % 37 is -1 and would not be a
  // usable index.
  if (stored < 0) {
    engine::Log::Warning("GameManager: stored TempLevelNo " + std::to_string(stored) +
                         " is negative; playing mission 0");
    return 0;
  }
  if (stored < count) return stored;
  int played = stored % count;
  engine::Log::Warning("GameManager: stored TempLevelNo " + std::to_string(stored) + " has no mission in \"" +
                       engine().activeSceneName() + "\"; playing mission " + std::to_string(played));
  return played;
}

// Looked up afresh on each call. Callers test the result for null and carry on without ads or
// logging, and the flag limits the error to one per controller.
RemoteValues* GameManager::Facade() {
  RemoteValues* rv = RemoteValues::Instance.get();
  if (!rv && !facadeMissingLogged_) {
    facadeMissingLogged_ = true;
    engine::Log::Error(
        "GameManager: no RemoteValues is running (it lives in the first scene); ads and logging are skipped");
  }
  return rv;
}

void GameManager::SetLabel(const std::string& text) {
  if (LevelNoTxt) LevelNoTxt->SetText(text);
}

void GameManager::ShowGoal() {
  if (!GoalTxt) return;
  // A missing mission or LevelData gives an empty text, which hides the label just as an empty
  // goal line does.
  auto* data = currentMission ? currentMission->GetComponent<LevelData>() : nullptr;
  GoalTxt->SetText(data ? data->goalText : std::string());
  // A mission without a goal line shows no empty pill under the badge.
  GoalTxt->object().SetActive(!GoalTxt->text.empty());
}

void GameManager::Start() {
  engine::Prefs& prefs = engine().prefs();
  levelNo = MissionIndexFor(prefs.GetInt("TempLevelNo"));
  // The label counts wins, not missions: "LevelNo" keeps rising when "TempLevelNo" returns to 0,
  // so a player with 37 wins sees LEVEL 38 whatever mission is active.
  SetLabel("LEVEL " + std::to_string(prefs.GetInt("LevelNo") + 1));
  if (levelNo < int(missions.size()) && missions[std::size_t(levelNo)]) {
    currentMission = missions[std::size_t(levelNo)];
    currentMission->SetActive(true);
  } else {
    engine::Log::Error("GameManager on \"" + object().name() + "\": no mission object for index " +
                       std::to_string(levelNo) + " (" + std::to_string(missions.size()) + " missions)");
  }
  // Stored before the tutorial check below. Once index 5 or higher has been played, the flag keeps
  // tutorial panels closed, also after the missions start again from 0.
  if (levelNo >= 5) prefs.SetInt("TutorialForLevel", 1);
  ShowGoal();
  if (currentMission) {
    auto* data = currentMission->GetComponent<LevelData>();
    if (data && data->tutorialPanel && prefs.GetInt("TutorialForLevel") == 0) data->tutorialPanel->SetActive(true);
  }
  if (RemoteValues* rv = Facade()) {
    rv->Show_GamePlay_Banner_Ad();
    rv->LogLevelStart("Start_Level", levelNo);
  }
}

void GameManager::ResetScene() {
  if (isResetScene) return;
  if (RemoteValues* rv = Facade()) {
    rv->PauseRestart_Interstitial_Ad();
    rv->Hide_All_Banner_Ad();
  }
  // The latch also disarms a completion that is still pending: if it fires after a restart was
  // chosen, LevelComplete returns at once and the win is not stored.
  isResetScene = true;
  Loading->SetActive(true);
  // The same mission again, in whichever gameplay scene is playing.
  if (auto* lm = Loading->GetComponent<LoadingManager>()) lm->LoadScene(2, engine().activeSceneName());
  else engine::Log::Error("GameManager: the Loading panel has no LoadingManager");
}

void GameManager::NextLevel() {
  if (isResetScene) return;
  // A kit character's win schedules the completion on that character instead.
  if (engine::Component* kit = kitCompletion.get(); kit && kit->IsInvoking("LevelComplete")) {
    // The timer is cancelled before the call, so the kit character's completion cannot run a
    // second time when its delay ends.
    kit->CancelInvoke("LevelComplete");
    kit->CallOperation("LevelComplete");
    return;
  }
  // The completion is pending exactly from the winning death until it runs.
  if (!IsInvoking("LevelComplete")) return;
  CancelInvoke("LevelComplete");
  LevelComplete();
}

void GameManager::OpenSettingPanel() { settingPanel->SetActive(true); }

void GameManager::CloseSettingPanel() { settingPanel->SetActive(false); }

void GameManager::OpenCharacterPanel(bool Status) {
  // Opening asks for an interstitial and closing does not. The objects are switched the same way
  // in both cases; closing then accepts finger drags and tells the selection controller last.
  if (Status) {
    if (RemoteValues* rv = Facade()) rv->DirectControlled_Interstitial_Ad("OpenCharacter");
  }
  if (characterCam) characterCam->SetActive(Status);
  if (characters) characters->SetActive(Status);
  if (characterSelectionPanel) characterSelectionPanel->SetActive(Status);
  if (!Status) {
    isInGamePlay = true;
    // After the showcase camera has gone: a character shown for the first time
    // takes the camera in front of it as its drag camera.
    if (charSelection) charSelection->CallOperation("CloseSelection");
  }
}

void GameManager::NotifyFirstDrag() {
  // Later drags stop here, so the button and the tutorial panel are touched once per scene load.
  if (isDragOnScreen) return;
  isDragOnScreen = true;
  if (charSelectionBtn) charSelectionBtn->SetActive(false);
  if (currentMission)
    if (auto* data = currentMission->GetComponent<LevelData>(); data && data->tutorialPanel)
      data->tutorialPanel->SetActive(false);
}

// The sound, shake, slow motion and vibration are requested for each reported death, even past the
// quota; only the steps after the quota test belong to the win.
void GameManager::OnLevelComplete() {
  charactersDead += 1;
  if (deadSource) deadSource->Play();

  CameraShake* shake = camera_Obj ? camera_Obj->GetComponent<CameraShake>() : nullptr;
  // The camera's first child has two roles. Beside a CameraShake it is itself the object switched
  // on at the win; otherwise it may carry the RigCameraShake, and then its own first child is
  // switched on instead.
  engine::Object* firstChild = camera_Obj && camera_Obj->childCount() > 0 ? camera_Obj->child(0) : nullptr;
  RigCameraShake* rigShake = !shake && firstChild ? firstChild->GetComponent<RigCameraShake>() : nullptr;
  if (shake) shake->isShake = true;
  else if (rigShake) rigShake->shakeCamera(2.5f, 1.0f);
  // The slow-motion beat lives beside the controller; a scene may carry its own
  // with other values, else the stock one joins at the first death.
  DeathSlowMotion* beat = object().GetComponent<DeathSlowMotion>();
  if (!beat) beat = object().AddComponent<DeathSlowMotion>();
  beat->Play();
  Vibration::Vibrate(50);

  int quota = 1;
  if (levelNo >= 0 && levelNo < int(NoOfCharacterToDead.size())) {
    quota = NoOfCharacterToDead[std::size_t(levelNo)];
  } else {
    engine::Log::Error("GameManager: no quota for mission " + std::to_string(levelNo) + "; taking 1");
  }
  // Equality rather than "at least" makes the win happen once. With a quota of 2, the first death
  // returns here, the second wins, and a third (3 != 2) returns again, so it neither logs nor
  // schedules another completion.
  if (charactersDead != quota) return;

  // A non-null rigShake was found on firstChild, so the second branch can use that child without
  // testing it.
  if (shake && firstChild) firstChild->SetActive(true);
  else if (rigShake && firstChild->childCount() > 0) firstChild->child(0)->SetActive(true);
  if (ControlBtn) ControlBtn->SetActive(true);
  if (RemoteValues* rv = Facade())
    rv->LogLevelCompleteSuccessful("Level_Comp", engine().prefs().GetInt("LevelNo"), 50.0f);
  // The delay is the window in which the NEXT and gift buttons work, since both require this call
  // to be pending.
  Invoke("LevelComplete", 1.5f);
}

// Reached from the timer or from NextLevel. The latch is set before the win is stored, so a second
// arrival cannot advance the progress twice.
void GameManager::LevelComplete() {
  if (isResetScene) return;
  isResetScene = true;
  StoreWin();
  LoadScene();
}

void GameManager::OpenRewardScreen() {
  if (isResetScene || !rewardScreen || !IsInvoking("LevelComplete")) return;
  // Without this the timer would stay pending behind the open reward screen. Setting the latch
  // next also makes a restart do nothing while that screen is up.
  CancelInvoke("LevelComplete");
  isResetScene = true;
  StoreWin();
  if (ControlBtn) ControlBtn->SetActive(false);
  rewardScreen->SetActive(true);
}

void GameManager::StoreWin() {
  engine::Prefs& prefs = engine().prefs();
  // Read before the increment, so it holds the wins before this one: the review prompt first comes
  // with the third win, when won is 2.
  int won = prefs.GetInt("LevelNo");
  if (RemoteValues* rv = Facade()) {
    if (won > 1) rv->RateUs();
    rv->GameOverHome_Interstitial_Ad();
  }
  prefs.SetInt("LevelNo", won + 1);
  // Read again from the preferences because levelNo may be a wrapped value. For example, a stored
  // 40 that was played as mission 3 falls back to levelNo and stores 4.
  int t = prefs.GetInt("TempLevelNo");
  // A stored index without a mission here advances from the mission actually played.
  if (t < 0 || t >= kMissionCount) t = levelNo;
  // Indices 0 to 35 move on by one, and 36 returns to 0.
  prefs.SetInt("TempLevelNo", t <= 35 ? t + 1 : 0);
}

// Does not look at isResetScene; LevelComplete sets the latch before calling it.
void GameManager::LoadScene() {
  if (RemoteValues* rv = Facade()) rv->Hide_All_Banner_Ad();
  StartRoutine(ReloadAfterWait(), "ReloadAfterWait");
}

engine::Routine GameManager::ReloadAfterWait() {
  // Waits on real time, so a slow-motion beat or a frozen time scale cannot stretch the pause.
  co_await engine::WaitForSecondsRealtime{0.25f};
  // The next mission loads in this fixed scene, whereas ResetScene stays in the active one.
  engine().LoadSceneAsync(kGameplayScene);
}

void GameManager::GetRandomMissionNo() {
  engine::Prefs& prefs = engine().prefs();
  int current = prefs.GetInt("TempLevelNo");
  // The upper bound is exclusive, so the draw gives 1 to 36 and never mission 0. It is repeated
  // until it differs from the stored index, so the same mission does not come twice in a row.
  int drawn = engine::Random::Range(1, kMissionCount);
  while (drawn == current) drawn = engine::Random::Range(1, kMissionCount);
  prefs.SetInt("LevelNo", prefs.GetInt("LevelNo") + 1);
  prefs.SetInt("TempLevelNo", drawn);
  LoadScene();
}

RG_COMPONENT(GameManager)
