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
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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
#include "platform/sdk/ReviewManager.h"

class RemoteValues : public engine::Component {
 public:
  static inline engine::Ref<RemoteValues> Instance;              // the published component
  static constexpr const char* kRemoteKey = "RemoteJsonValues";  // remote key of the settings document
  engine::Ref<OakMediationController> OAKManager;                // the second network's controller (scene)
  engine::Ref<AcornAdsController> AcornManager;                  // the first network's controller (scene)
  bool TestAds = false;                     // test mode: the first network keeps its test identifiers
  bool CheckInternet = false;               // internet switch in force for the no-internet panel
  bool Direct_Interstitial_Call = false;    // lets interstitials pass the delay-ad rule
  float TimeAfterShowAd = 0;                // seconds between an interstitial request and the show
  bool IsCoreGameplayLoop = false;          // copy of Other_Varibles.CoreGameplayLoop
  bool Menu_To_Gameplay_Loop = false;       // copy of Other_Varibles.Menu_To_Gameplay
  RemoteValuesLoad LoadRemoteValues;        // the record tree of the remote settings document
  bool AdsPurchased = false;                // the user removed ads (stored "RemoveAds")
  std::string Intersitital_Adtype;          // network tag of the pending interstitial
  std::string Intersitital_PlacementName;   // placement name of the pending interstitial
  bool Collapsible_Banner = false;          // the last first-network banner was asked for as collapsible
  bool ShowIntersititalPanel = true;        // show the loading panel before interstitials
  float timeToCompleteDelayAdTimer = 0;     // delay-ad timer length, s
  bool ShowAdNow = true;                    // delay-ad timer ran out: an interstitial may show
  float currentTimeDelayAdTimer = 0;        // delay-ad timer accumulator, s
  bool timerStartedDelayAdTimer = false;    // delay-ad timer is running
  float timeToComplete_InitialAdTimer = 0;  // initial gear-up timer length, s
  bool Initial_GearUp_Complete = false;     // initial gear-up timer ran out
  float currentTimeInitialAdTimer = 0;      // initial gear-up timer accumulator, s
  bool timerStartedInitialAdTimer = false;  // initial gear-up timer is running

  // Publishes this component (unless one is), starts the fetch and survives scene loads.
  void Awake() override;
  // Starts the progression analytics service, resets the interstitial flags and reads
  // stored "RemoveAds", then handles fetch outcomes that came earlier.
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
  // Banner placements (see RemoteValuesBanners.cpp): each reads its record of the
  // "Banner" section and, when it is on, hides the banner that is up and asks the
  // record's network for one with the record's size and position words. A
  // second-network request goes to the first network while the second has no
  // banner loaded. Shows the gameplay banner (at a mission start).
  void Show_GamePlay_Banner_Ad();
  void Show_PrivacyPolicy_Banner_Ad();
  void Show_MainMenuScreen_Banner_Ad();
  void Show_VehicleSelection_Banner_Ad();
  void Show_ModeSelection_Banner_Ad();
  void Show_LevelSelection_Banner_Ad();
  void Show_IAPScreen_Banner_Ad();
  void Show_GameComplete_Banner_Ad();
  void Show_GameFail_Banner_Ad();
  void Show_GameTimeUp_Banner_Ad();
  void Show_PauseMenu_Banner_Ad();
  // The ad break's banner: its settings sit in "AdBreak_Interstitial", switched by AdBreakBanner alone.
  void Show_AdBreak_Banner_Ad();
  // Hides every banner of both networks.
  void Hide_All_Banner_Ad();
  // Square-banner placements: each reads its record of the "SquareBanner" section and,
  // when it is on, hides the square banner that is up and asks the record's network
  // for one at the record's position; a square banner never changes network.
  void Show_ExitPanel_SquareBanner_Ad();
  void Show_Gameplay_SquareBanner_Ad();
  void Show_ModeSelection_SquareBanner_Ad();
  void Show_PauseMenu_SquareBanner_Ad();  // the record "PausePanel_SquareBanner"
  void Show_GameOver_SquareBanner_Ad();
  void Show_SettingPanel_SquareBanner_Ad();
  void Show_DirectControlled_SquareBanner_Ad();
  // The ad break's square banner: its settings sit in "AdBreak_Interstitial".
  void Show_AdBreakPanel_SquareBanner_Ad();
  // The last converted banner and square-banner values. The size starts as the
  // standard banner, so a "Collapsible" word before any size word asks for that.
  sdk::AcornAdSize Banner_adSize = sdk::AcornAdSize::Banner();
  sdk::AcornAdPosition Acorn_Banner_adPosition = sdk::AcornAdPosition::TopLeft;
  OakMediationController::MRECBannerPosition Oak_Banner_Position =
      OakMediationController::MRECBannerPosition::TopCenter;
  sdk::AcornAdPosition Acorn_SquareBanner_adPosition = sdk::AcornAdPosition::TopLeft;
  OakMediationController::MRECBannerPosition Oak_SquareBanner_Position =
      OakMediationController::MRECBannerPosition::TopLeft;

  // --- Ad breaks (see RemoteValuesBanners.cpp). ---
  // Starts the ad-break cycle when "AdBreak_Interstitial" is on and the RAM gate allows.
  void Start_FreeMode_RandomAdBreak();
  // Stops the cycle; the wait already counted stays.
  void Stop_FreeMode_RandomAdBreak();
  // The ad-break interstitial at the end of the countdown; re-arms the wait.
  void ShowAdBreakInterstitial_Ad();
  // Interstitial placements: each reads its record of the "Interstitial" section and,
  // when it is on, makes the gated request (RAM gate, gear-up and delay-ad timers),
  // puts up the loading panel and asks the record's network after the panel's time.
  void MainMenuPlay_Interstitial_Ad();
  void PauseButton_Interstitial_Ad();
  void PauseHome_Interstitial_Ad();
  void GameOverStart_Interstitial_Ad();
  void GameOverHome_Interstitial_Ad();
  void GarageSelection_Interstitial_Ad();
  void ModeSelection_Interstitial_Ad();
  void LevelSelection_Interstitial_Ad();
  void EnvironmentSelection_Interstitial_Ad();
  void CharacterSelection_Interstitial_Ad();
  void Back_LevelToMode_Interstitial_Ad();
  void Back_ModeToGarage_Interstitial_Ad();
  void Back_GarageToMainMenu_Interstitial_Ad();
  void ExitButton_Interstitial_Ad();
  void GameOverNext_Interstitial_Ad();
  void GameOverNextToGarage_Interstitial_Ad();
  // The mission-won placement is GameOverHome_Interstitial_Ad. This one logs
  // "_DC_Interstitial" whatever `placementName` says.
  void DirectControlled_Interstitial_Ad(const std::string& placementName);
  // Restart placements: a record of the "Rewarded" section, no panel and no gear-up
  // gate; the controller's delay-ad rule still applies.
  void GameCompleteRestart_Interstitial_Ad();
  void GameFailedRestart_Interstitial_Ad();
  void PauseRestart_Interstitial_Ad();
  // Make the delay-ad and gear-up timers count again from zero.
  void ResetDelayAdTimer();
  void ResetInitialAdAdTimer();
  // The pacing timers on game time (they stand still while the game is paused).
  void Update() override;
  // Shows the loading screen's square banner.
  void Show_LoadingScreen_SquareBanner_Ad();
  // Hides every square banner of both networks.
  void Hide_All_SquareBanner_Ad();
  // Rewarded placements: each reads its record of the "Rewarded" section and, when it
  // is on and the RAM gate allows, hands `RewardCallBack` to the record's network,
  // which runs it at most once, when the player earned the reward. Refused, nothing
  // runs and nobody is told.
  void ModeSelection3x_Rewarded_Ad(std::function<void()> RewardCallBack);
  void DailyReward2x_Rewarded_Ad(std::function<void()> RewardCallBack);
  void ShopPanelFreeCoins_Rewarded_Ad(std::function<void()> RewardCallBack);
  void UnlockMission_Rewarded_Ad(std::function<void()> RewardCallBack);
  void FuelGameplay_Rewarded_Ad(std::function<void()> RewardCallBack);
  void TimeGameplay_Rewarded_Ad(std::function<void()> RewardCallBack);
  void HealthGameplay_Rewarded_Ad(std::function<void()> RewardCallBack);
  void FreeCoinsVehicleSelection_Rewarded_Ad(std::function<void()> RewardCallBack);
  // Claiming the reward character.
  void TryCarVideo_Rewarded_Ad(std::function<void()> RewardCallBack);
  void UnlockTrialCar_Rewarded_Ad(std::function<void()> RewardCallBack);
  void SkipMissionGameFailed_Rewarded_Ad(std::function<void()> RewardCallBack);
  void MissionComplete2xReward_Rewarded_Ad(std::function<void()> RewardCallBack);
  void SkipMissionGamePlay_Rewarded_Ad(std::function<void()> RewardCallBack);
  void Revive_Rewarded_Ad(std::function<void()> RewardCallBack);
  // Unlocking a character.
  void UnlockVehicle_Rewarded_Ad(std::function<void()> RewardCallBack);
  // The record "DirectControlled_Rewarded"; logs `placementName` with "_Acorn_DC_Rewarded"
  // or "_Oak_DC_Rewarded" appended.
  void DirectControlled_Rewarded_Ad(std::function<void()> RewardCallBack, const std::string& placementName);
  // A second-network rewarded ad without a record (video hints); logs `PlacementName`
  // with "_Direct_Oak_Rewarded" appended.
  void Show_Direct_Rewarded_Video(std::function<void()> RewardCallBack, const std::string& PlacementName);
  // Starts the in-app review prompt (the review routine RequestReviews).
  void RateUs();
  // App-open placements: each reads its record of the "AppOpen" section and, when the
  // RAM gate and the record allow, asks the first network for its app-open ad.
  void OnPause_AppOpen_Ad();
  void RateUs_AppOpen_Ad();
  void MoreGames_AppOpen_Ad();
  void CrossPromo_AppOpen_Ad();
  void PrivacyPolicy_AppOpen_Ad();
  // The first network's app-open ad behind the RAM gate only (no record, no event).
  void ShowAppOpenAd();
  std::shared_ptr<sdk::ReviewManager> _reviewManager;  // the review prompt's manager (new for each prompt)
  std::optional<sdk::ReviewTicket> _reviewInfo;        // the ticket between the request and the launch
  // The background-return switch: true (and an "AppOpen_FromBackGround" ad event)
  // when the on-pause app-open record is on and given to the first network.
  bool AppOpenFromBackGroundStatus();

  // --- Game progress logging. ---
  // Each operation reports to the progression analytics service, then to the
  // JSON-event service (JsonEvents), then to the event analytics service
  // (Log_CustomEventAnalytics_Event), in that order; names are built from the
  // arguments as they are (see RemoteValuesLogging.cpp for the names).
  // Passes `EventName` to EventAnalyticsHandler.Log_MyEventAnalytics_Event.
  void Log_CustomEventAnalytics_Event(const std::string& EventName);
  // Reports `EventName` without parameters to the JSON-event service and sends its buffer.
  void Log_CustomJsonEvents_Event(const std::string& EventName);
  // Design events named after the screen button or moment.
  void LogOpenFirst();
  void LogGameStart();
  void LogPlayerProfile();
  void LogPlayButton();
  void LogCharacterSelected();
  void LogVehicle_Selected();
  void LogWeapon_Selected();
  void LogGameCompleteHome();
  void LogGameCompleteRestart();
  void LogGameCompleteNext();
  void LogGameFailedHome();
  void LogGameFailedRestart();
  void LogGamePauseHome();
  void LogGamePauseRestart();
  void LogGamePauseResume();
  void LogCustomEvent(const std::string& eventName);
  // First-time-user flow (the first two send nothing to the event analytics service).
  void LogOpenFirst_FTUX();
  void LogCustomFTUXEvent(const std::string& eventString);
  void LogLevelStart_FTUX(const std::string& levelName, int levelNumber);
  void LogLevelCompleteFailed_FTUX(const std::string& levelName, int levelNumber, float levelScore);
  void LogLevelCompleteSuccessful_FTUX(const std::string& levelName, int levelNumber, float levelScore);
  // Tasks: the score travels as a second progression string.
  void LogTaskStart(const std::string& taskName);
  void LogTaskFailed(const std::string& taskName, float taskScore);
  void LogTaskSuccessful(const std::string& taskName, float taskScore);
  // Levels by number, by mode and number, by mode, environment and number.
  void LogLevelStart(int levelNumber);
  // A level of `modeName` started (the mission start).
  void LogLevelStart(const std::string& modeName, int levelNumber);
  void LogLevelStart(const std::string& modeName, const std::string& envName, int levelNumber);
  void LogLevelCompleteFailed(int levelNumber, float levelScore);
  void LogLevelCompleteFailed(const std::string& modeName, int levelNumber, float levelScore);
  void LogLevelCompleteFailed(const std::string& modeName, const std::string& envName, int levelNumber,
                              float levelScore);
  void LogLevelCompleteSuccessful(int levelNumber, float levelScore);
  // A level of `modeName` was completed with `levelScore` (the mission won).
  void LogLevelCompleteSuccessful(const std::string& modeName, int levelNumber, float levelScore);
  void LogLevelCompleteSuccessful(const std::string& modeName, const std::string& envName, int levelNumber,
                                  float levelScore);
  // Selections.
  void LogSelectedLevel(int selectedLevelNumber);
  void LogSelectedMode(const std::string& selectedModeName);
  void LogModeNSelectedLevel(const std::string& selectedModeName, int selectedLevelNumber);
  void LogSelectedEnviornment(const std::string& selectedEnvName);
  void LogSelectedEnviornmentMode(const std::string& selectedEnvName, const std::string& selectedModeName);
  void LogSelectedEnviornmentModeLevel(const std::string& selectedModeName, const std::string& selectedEnvName,
                                       int selectedLevelNumber);
  // Economy.
  void LogResourceEvent(bool isAdd, float Ammount, const std::string& ItemType);
  void LogShopPurchaseEvent(int price, const std::string& itemID, const std::string& itemName);
  void LogIAPPurchaseEvent(int price, const std::string& itemID, const std::string& itemName);
  void LogRewardEvent(float rewardAmount, const std::string& rewardType);

  // Field table for scene data; operations by name.
  static void Describe(engine::TypeBuilder<RemoteValues>& t);

 private:
  // The fetch-completed handler: logs "Fetched Settings", then per origin logs and
  // (default) writes the fallback values, then applies.
  void ApplyRemoteSettings(sdk::ConfigOrigin response);
  // The RAM gate, then the record's network with the action, then the ad event.
  void Call_Rewarded_Ad(const std::string& Adtype, std::function<void()> RewardedCallBack,
                        const std::string& PlacementName);
  // The gated request of every interstitial placement.
  void Call_Interstitial_Ad(std::string Adtype, std::string PlacementName);
  // The banner and square-banner requests by network tag, and the word conversions
  // each writes into its result field.
  void Call_Banner_Ad(const std::string& AdType, const std::string& AdSize, const std::string& BannerPosition,
                      const std::string& PlacementName);
  void Call_Square_Banner_Ad(const std::string& AdType, const std::string& SquareBannerPosition,
                             const std::string& PlacementName);
  void Acorn_BannerSize(const std::string& word);
  void Acorn_BannerPositon(const std::string& word);
  void Oak_BannerPositon(const std::string& word);
  void Acorn_Square_BannerPositon(const std::string& word);
  void Oak_Square_BannerPositon(const std::string& word);
  // Waits TimeAfterShowAd s of real time, then shows the pending interstitial by its tag.
  engine::Routine Show_Intersitital_Ad_Now();
  // The show for the tag "TimerAd": nothing is shown.
  void Show_Timer_Interstitial();
  // Opens the placement's decision and, when its record is on, makes the gated request.
  void InterstitialPlacement(const remote::PlainPlacement& record, const std::string& placementName);
  void RestartPlacement(const remote::PlainPlacement& record, const std::string& placementName);
  static void SetPanelActive(bool active);
  void AppOpenPlacement(const remote::PlainPlacement& record, const char* placementName);
  // Requests a review ticket and launches the review flow with it.
  engine::Routine RequestReviews();
  std::uint64_t pendingDecision_ = 0;            // the decision of the pending interstitial (0: none)
  bool firstFrameDone_ = false;                  // Start has run
  std::vector<sdk::ConfigOrigin> heldOutcomes_;  // outcomes that arrived before Start, in order
};
