#pragma once
// The one component through which game code reaches ads, remote settings and
// analytics. Created in the first scene, it survives every scene load and
// publishes itself in `Instance`. At creation it starts the remote settings
// fetch; when the fetch completes the document is parsed over `LoadRemoteValues`,
// the unit identifiers go to both network controllers, the pacing timers start
// and the RAM thresholds go to the RAM gate.
//
// The placement operations (banners, square banners, interstitials, rewarded,
// review) and the level logging are the game's entry points; every call is
// recorded as a debug line "RemoteValues.<operation>".
#include <functional>
#include <string>
#include <vector>

#include "ads/AcornAdsController.h"
#include "ads/OakMediationController.h"
#include "ads/RemoteValuesLoad.h"
#include "ads/RemoteValuesParser.h"
#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"
#include "platform/sdk/RemoteSettingsService.h"

class RemoteValues : public engine::Component {
 public:
  static inline engine::Ref<RemoteValues> Instance;  // the published component
  engine::Ref<OakMediationController> OAKManager;    // the second network's controller (scene)
  engine::Ref<AcornAdsController> AcornManager;      // the first network's controller (scene)
  bool TestAds = false;                  // test mode: the first network keeps its test identifiers
  bool CheckInternet = false;            // internet switch in force for the no-internet panel
  bool Direct_Interstitial_Call = false; // lets interstitials pass the delay-ad rule
  float TimeAfterShowAd = 0;             // seconds between an interstitial request and the show
  bool IsCoreGameplayLoop = false;       // copy of Other_Varibles.CoreGameplayLoop
  bool Menu_To_Gameplay_Loop = false;    // copy of Other_Varibles.Menu_To_Gameplay
  RemoteValuesLoad LoadRemoteValues;     // the record tree of the remote settings document
  bool AdsPurchased = false;             // the user removed ads (stored "RemoveAds")
  std::string Intersitital_Adtype;       // network tag of the pending interstitial
  std::string Intersitital_PlacementName;  // placement name of the pending interstitial
  bool Collapsible_Banner = false;       // the last first-network banner was asked for as collapsible
  bool ShowIntersititalPanel = true;     // show the loading panel before interstitials
  float timeToCompleteDelayAdTimer = 0;  // delay-ad timer length, s
  bool ShowAdNow = true;                 // delay-ad timer ran out: an interstitial may show
  float currentTimeDelayAdTimer = 0;     // delay-ad timer accumulator, s
  bool timerStartedDelayAdTimer = false; // delay-ad timer is running
  float timeToComplete_InitialAdTimer = 0;  // initial gear-up timer length, s
  bool Initial_GearUp_Complete = false;  // initial gear-up timer ran out
  float currentTimeInitialAdTimer = 0;   // initial gear-up timer accumulator, s
  bool timerStartedInitialAdTimer = false;  // initial gear-up timer is running

  // Publishes this component (unless one is), starts the fetch and survives scene loads.
  void Awake() override;
  // Resets the interstitial flags and reads stored "RemoveAds", then handles fetch outcomes that came earlier.
  void Start() override;

  // Starts one remote settings fetch (only while the object is active). Its outcome is
  // handled on the main thread, never before this component's first frame.
  void FetchRemoteConfiguration();
  // The apply step: parses the document in force over the tree, then hands out
  // identifiers, timers, panel settings and RAM thresholds. Stops after a failed parse.
  void GetServerPlacementInfoResponse();
  // Copies the unit identifiers into the controllers (the first network's only outside test mode).
  void AssignAdIds();

  // --- Placements the game calls. ---
  // Shows the gameplay banner.
  void Show_GamePlay_Banner_Ad();
  // Hides every banner of both networks.
  void Hide_All_Banner_Ad();
  // The pause-menu restart interstitial.
  void PauseRestart_Interstitial_Ad();
  // The mission-won (game over, home) interstitial.
  void GameOverHome_Interstitial_Ad();
  // An interstitial without a screen of its own, named by the caller.
  void DirectControlled_Interstitial_Ad(std::string placementName);
  // Shows the loading screen's square banner.
  void Show_LoadingScreen_SquareBanner_Ad();
  // Hides every square banner of both networks.
  void Hide_All_SquareBanner_Ad();
  // The rewarded ad for claiming the reward character; `RewardCallBack` runs once on reward.
  void TryCarVideo_Rewarded_Ad(std::function<void()> RewardCallBack);
  // The rewarded ad for unlocking a character; `RewardCallBack` runs once on reward.
  void UnlockVehicle_Rewarded_Ad(std::function<void()> RewardCallBack);
  // A second-network rewarded ad without a record (video hints).
  void Show_Direct_Rewarded_Video(std::function<void()> RewardCallBack, std::string PlacementName);
  // Starts the in-app review prompt.
  void RateUs();

  // --- Game progress logging. ---
  // A level of `modeName` started.
  void LogLevelStart(std::string modeName, int levelNumber);
  // A level of `modeName` was completed with `levelScore`.
  void LogLevelCompleteSuccessful(std::string modeName, int levelNumber, float levelScore);

  // Field table for scene data; operations by name.
  static void Describe(engine::TypeBuilder<RemoteValues>& t);

 private:
  // The fetch-completed handler: logs "Fetched Settings", then per origin logs and
  // (default) writes the fallback values, then applies.
  void ApplyRemoteSettings(sdk::ConfigOrigin response);
  bool firstFrameDone_ = false;                   // Start has run
  std::vector<sdk::ConfigOrigin> heldOutcomes_;  // outcomes that arrived before Start, in order
};
