#pragma once
// The controller of the gameplay scene "GamePlay Puppet": activates the mission
// stored in "TempLevelNo", counts the deaths reported in it, declares the
// mission won when its quota is reached, stores the progress and reloads the
// scene for the next mission. It also owns the gameplay-screen panels and the
// flags through which the drag, hazard and camera components learn the state of play.
#include <string>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/ui/Text.h"

class RemoteValues;

class GameManager : public engine::Component {
 public:
  static constexpr int kMissionCount = 37;

  int levelNo = 0;                                    // mission being played (0 to 36)
  std::vector<engine::Ref<engine::Object>> missions;  // mission objects by index, each with a LevelData
  engine::Ref<engine::Object> currentMission;         // the mission activated for this scene load
  std::vector<int> NoOfCharacterToDead;               // quota of deaths per mission index
  int charactersDead = 0;                             // deaths reported in this scene load
  bool isEditor = false;                              // scene flag; not read
  engine::Ref<ui::Text> LevelNoTxt;                   // the level label
  engine::Ref<ui::Text> GoalTxt;                      // the mission's goal line under the level label
  engine::Ref<engine::Object> ControlBtn;             // shown when the mission is won
  engine::Ref<engine::Object> levelComplete;          // scene reference; not read
  engine::Ref<engine::Object> settingPanel;           // the settings panel
  engine::Ref<engine::Object> Loading;                // the loading panel, with a LoadingManager
  bool isResetScene = false;                          // a reload has started; blocks a second one
  engine::Ref<engine::Object> camera_Obj;             // the gameplay camera (CameraShake, or RigCameraShake on child 0)
  engine::Ref<engine::Object> characterSelectionPanel;  // the character selection panel
  bool isInGamePlay = false;                            // finger drags are accepted
  engine::Ref<engine::Object> characters;               // root of the selection showcase
  engine::Ref<engine::Object> characterCam;             // the showcase camera
  engine::Ref<engine::Component> charSelection;         // the selection panel's controller
  engine::Ref<engine::Object> charSelectionBtn;         // opens the selection; hidden at the first drag
  bool isDragOnScreen = false;                          // the first drag of this scene load happened
  engine::Ref<audio::AudioSource> deadSource;           // played once per death
  static inline engine::Ref<GameManager> Instance;      // the published controller
  int levelNoAdd = 0;                                   // scene value; not read
  bool isNothanksCmp = false;                           // scene value; not read

  // The kit character whose own delayed completion is pending after a win in
  // "GamePlay" (set by it when it schedules the completion); the NEXT button runs it.
  engine::Ref<engine::Component> kitCompletion;
  // The level-complete reward screen, opened from the won mission's gift button.
  engine::Ref<engine::Object> rewardScreen;

  static void Describe(engine::TypeBuilder<GameManager>& t);

  // --- Hooks. ---
  // Publishes this controller unless a live one is already published.
  void Awake() override;
  // Mission start: label, mission object and its goal line, tutorial rule,
  // banner, level-start log.
  void Start() override;

  // --- Operations (bound to buttons in the scene). ---
  // Restart: replays the same mission through the loading panel (once per scene load).
  void ResetScene();
  // The NEXT button of the won mission: runs the pending delayed completion at
  // once (the win is stored and the next mission loads). Does nothing before the
  // win or once a reload has started.
  void NextLevel();
  // The gift button of the won mission: stores the win as the delayed
  // completion would, then opens the reward screen instead of loading the next
  // mission (the screen's exits load the next scene). Does nothing before the
  // win, once a reload has started, or without a reward screen.
  void OpenRewardScreen();
  // Shows the settings panel.
  void OpenSettingPanel();
  // Hides the settings panel.
  void CloseSettingPanel();
  // Opens (true) or closes (false) the character selection view.
  void OpenCharacterPanel(bool Status);
  // The death report: counts one death; the death that meets the quota wins the mission.
  void OnLevelComplete();
  // The first-drag notice of the drag components: sets isDragOnScreen, hides the
  // selection button and the mission's tutorial panel (only the first time).
  void NotifyFirstDrag();

 private:
  // The delayed completion after a win (delayed call "LevelComplete").
  void LevelComplete();
  // The won mission's bookkeeping: review prompt, interstitial, "LevelNo" and "TempLevelNo".
  void StoreWin();
  // Hides the banners and reloads the gameplay scene after 0.25 s of real time.
  void LoadScene();
  // Alternative advance to a random mission 1..36; not called by the system.
  void GetRandomMissionNo();
  engine::Routine ReloadAfterWait();
  // The mission index to play for a stored "TempLevelNo" (out-of-range values wrap).
  int MissionIndexFor(int stored);
  // Sets the text of the level label.
  void SetLabel(const std::string& text);
  // Puts the current mission's goal text on GoalTxt; hides the label when the mission has none.
  void ShowGoal();
  // The ads and analytics facade; null (logged once) when none runs.
  RemoteValues* Facade();

  bool facadeMissingLogged_ = false;
};
