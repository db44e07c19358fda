#pragma once
// The records of the remote settings document: plain data holders with public
// fields and no behaviour. Each record lists its fields once, in declared order,
// in `Fields(visitor)`; the JSON key of a field is its name, letter for letter
// (the misspellings are the document format). Nothing is set by the records
// themselves: a field no document and no scene ever filled is false, 0 or "".
//
// Sections:  unit identifiers (AcornIds, OakIds, AdIds); the three placement
// shapes; one class per placement (its key without underscores); the section
// records; the timer, panel and other settings.
#include <string>

namespace remote {

// --- Unit identifiers. ---

// Unit identifiers of the first ad network, three per format, tried in order.
struct AcornIds {
  std::string AcornBannerId1, AcornBannerId2, AcornBannerId3;
  std::string AcornSquareBannerId1, AcornSquareBannerId2, AcornSquareBannerId3;
  std::string AcornIntersitialId1, AcornIntersitialId2, AcornIntersitialId3;
  std::string AcornRewardedId1, AcornRewardedId2, AcornRewardedId3;
  std::string AcornAppOpenId;
  template <class V>
  void Fields(V& v) {
    v("AcornBannerId1", AcornBannerId1);
    v("AcornBannerId2", AcornBannerId2);
    v("AcornBannerId3", AcornBannerId3);
    v("AcornSquareBannerId1", AcornSquareBannerId1);
    v("AcornSquareBannerId2", AcornSquareBannerId2);
    v("AcornSquareBannerId3", AcornSquareBannerId3);
    v("AcornIntersitialId1", AcornIntersitialId1);
    v("AcornIntersitialId2", AcornIntersitialId2);
    v("AcornIntersitialId3", AcornIntersitialId3);
    v("AcornRewardedId1", AcornRewardedId1);
    v("AcornRewardedId2", AcornRewardedId2);
    v("AcornRewardedId3", AcornRewardedId3);
    v("AcornAppOpenId", AcornAppOpenId);
  }
};

// Unit identifiers of the second ad network, one per format (MRec: the square banner).
struct OakIds {
  std::string OakBannerId, OakIntersitialId, OakRewardedId, OakMRecId;
  template <class V>
  void Fields(V& v) {
    v("OakBannerId", OakBannerId);
    v("OakIntersitialId", OakIntersitialId);
    v("OakRewardedId", OakRewardedId);
    v("OakMRecId", OakMRecId);
  }
};

struct AdIds {
  remote::AcornIds AcornIds;
  remote::OakIds OakIds;
  template <class V>
  void Fields(V& v) {
    v("AcornIds", AcornIds);
    v("OakIds", OakIds);
  }
};

// --- Placement shapes. ---

// App-open, interstitial and rewarded placements: switch and network tag.
struct PlainPlacement {
  bool AdStatus = false;
  std::string AdType;
  template <class V>
  void Fields(V& v) {
    v("AdStatus", AdStatus);
    v("AdType", AdType);
  }
};

// Banner placements: switch, network tag, size word and position word.
struct BannerPlacement {
  bool AdStatus = false;
  std::string AdType;
  std::string AdSize;
  std::string BannerPosition;
  template <class V>
  void Fields(V& v) {
    v("AdStatus", AdStatus);
    v("AdType", AdType);
    v("AdSize", AdSize);
    v("BannerPosition", BannerPosition);
  }
};

// Square-banner placements: switch, network tag and position word.
struct SquareBannerPlacement {
  bool AdStatus = false;
  std::string AdType;
  std::string SqaureBannerPosition;
  template <class V>
  void Fields(V& v) {
    v("AdStatus", AdStatus);
    v("AdType", AdType);
    v("SqaureBannerPosition", SqaureBannerPosition);
  }
};

// --- One class per placement. ---

struct OnPauseAppOpen : PlainPlacement {};
struct RateUsAppOpen : PlainPlacement {};
struct MoreGamesAppOpen : PlainPlacement {};
struct CrossPromoAppOpen : PlainPlacement {};
struct PrivacyPolicyAppOpen : PlainPlacement {};

struct PrivacyPolicyBanner : BannerPlacement {};
struct MainMenuScreenBanner : BannerPlacement {};
struct VehicleSelectionBanner : BannerPlacement {};
struct ModeSelectionBanner : BannerPlacement {};
struct LevelSelectionBanner : BannerPlacement {};
struct IAPScreenBanner : BannerPlacement {};
struct GamePlayBanner : BannerPlacement {};
struct GameCompleteBanner : BannerPlacement {};
struct GameFailBanner : BannerPlacement {};
struct GameTimeUpBanner : BannerPlacement {};
struct PauseMenuBanner : BannerPlacement {};

struct ExitPanelSquareBanner : SquareBannerPlacement {};
struct LoadingScreenSquareBanner : SquareBannerPlacement {};
struct GameplaySquareBanner : SquareBannerPlacement {};
struct ModeSelectionSquareBanner : SquareBannerPlacement {};
struct PausePanelSquareBanner : SquareBannerPlacement {};
struct GameOverSquareBanner : SquareBannerPlacement {};
struct SettingPanelSquareBanner : SquareBannerPlacement {};
struct DirectControlledSquareBanner : SquareBannerPlacement {};

struct MainMenuPlayInterstitial : PlainPlacement {};
struct PauseButtonInterstitial : PlainPlacement {};
struct PauseHomeInterstitial : PlainPlacement {};
struct GameOverScreenInterstitial : PlainPlacement {};
struct GameOverHomeInterstitial : PlainPlacement {};
struct GarageSelectionInterstitial : PlainPlacement {};
struct ModeSelectionInterstitial : PlainPlacement {};
struct LevelSelectionInterstitial : PlainPlacement {};
struct EnvironmentSelectionInterstitial : PlainPlacement {};
struct CharacterSelectionInterstitial : PlainPlacement {};
struct BackLevelToModeInterstitial : PlainPlacement {};
struct BackModeToGarageInterstitial : PlainPlacement {};
struct BackGarageToMainMenuInterstitial : PlainPlacement {};
struct ExitButtonInterstitial : PlainPlacement {};
struct GameOverNextInterstitial : PlainPlacement {};
struct GameOverNextToGarageInterstitial : PlainPlacement {};
struct DirectControlledInterstitial : PlainPlacement {};

struct ModeSelection3xRewarded : PlainPlacement {};
struct DailyReward2xRewarded : PlainPlacement {};
struct ShopPanelFreeCoinsRewarded : PlainPlacement {};
struct UnlockMissionRewarded : PlainPlacement {};
struct FuelGameplayRewarded : PlainPlacement {};
struct TimeGameplayRewarded : PlainPlacement {};
struct HealthGameplayRewarded : PlainPlacement {};
struct FreeCoinsVehicleSelectionRewarded : PlainPlacement {};
struct TryCarVideoRewarded : PlainPlacement {};
struct UnlockTrialCarRewarded : PlainPlacement {};
struct SkipMissionGameFailedRewarded : PlainPlacement {};
struct MissionComplete2xRewardRewarded : PlainPlacement {};
struct GameCompleteRestartRewarded : PlainPlacement {};
struct GameFailedRestartRewarded : PlainPlacement {};
struct PauseRestartRewarded : PlainPlacement {};
struct SkipMissionGamePlayRewarded : PlainPlacement {};
struct ReviveRewarded : PlainPlacement {};
struct UnlockVehicleRewarded : PlainPlacement {};
struct DirectControlledRewarded : PlainPlacement {};

// --- Sections. ---

struct AppOpen {
  OnPauseAppOpen OnPause_AppOpen;
  RateUsAppOpen RateUs_AppOpen;
  MoreGamesAppOpen MoreGames_AppOpen;
  CrossPromoAppOpen CrossPromo_AppOpen;
  PrivacyPolicyAppOpen PrivacyPolicy_AppOpen;
  template <class V>
  void Fields(V& v) {
    v("OnPause_AppOpen", OnPause_AppOpen);
    v("RateUs_AppOpen", RateUs_AppOpen);
    v("MoreGames_AppOpen", MoreGames_AppOpen);
    v("CrossPromo_AppOpen", CrossPromo_AppOpen);
    v("PrivacyPolicy_AppOpen", PrivacyPolicy_AppOpen);
  }
};

struct Banner {
  PrivacyPolicyBanner PrivacyPolicy_Banner;
  MainMenuScreenBanner MainMenuScreen_Banner;
  VehicleSelectionBanner VehicleSelection_Banner;
  ModeSelectionBanner ModeSelection_Banner;
  LevelSelectionBanner LevelSelection_Banner;
  IAPScreenBanner IAPScreen_Banner;
  GamePlayBanner GamePlay_Banner;
  GameCompleteBanner GameComplete_Banner;
  GameFailBanner GameFail_Banner;
  GameTimeUpBanner GameTimeUp_Banner;
  PauseMenuBanner PauseMenu_Banner;
  template <class V>
  void Fields(V& v) {
    v("PrivacyPolicy_Banner", PrivacyPolicy_Banner);
    v("MainMenuScreen_Banner", MainMenuScreen_Banner);
    v("VehicleSelection_Banner", VehicleSelection_Banner);
    v("ModeSelection_Banner", ModeSelection_Banner);
    v("LevelSelection_Banner", LevelSelection_Banner);
    v("IAPScreen_Banner", IAPScreen_Banner);
    v("GamePlay_Banner", GamePlay_Banner);
    v("GameComplete_Banner", GameComplete_Banner);
    v("GameFail_Banner", GameFail_Banner);
    v("GameTimeUp_Banner", GameTimeUp_Banner);
    v("PauseMenu_Banner", PauseMenu_Banner);
  }
};

struct SquareBanner {
  ExitPanelSquareBanner ExitPanel_SquareBanner;
  LoadingScreenSquareBanner LoadingScreen_SquareBanner;
  GameplaySquareBanner Gameplay_SquareBanner;
  ModeSelectionSquareBanner ModeSelection_SquareBanner;
  PausePanelSquareBanner PausePanel_SquareBanner;
  GameOverSquareBanner GameOver_SquareBanner;
  SettingPanelSquareBanner SettingPanel_SquareBanner;
  DirectControlledSquareBanner DirectControlled_SquareBanner;
  template <class V>
  void Fields(V& v) {
    v("ExitPanel_SquareBanner", ExitPanel_SquareBanner);
    v("LoadingScreen_SquareBanner", LoadingScreen_SquareBanner);
    v("Gameplay_SquareBanner", Gameplay_SquareBanner);
    v("ModeSelection_SquareBanner", ModeSelection_SquareBanner);
    v("PausePanel_SquareBanner", PausePanel_SquareBanner);
    v("GameOver_SquareBanner", GameOver_SquareBanner);
    v("SettingPanel_SquareBanner", SettingPanel_SquareBanner);
    v("DirectControlled_SquareBanner", DirectControlled_SquareBanner);
  }
};

struct Interstitial {
  MainMenuPlayInterstitial MainMenuPlay_Interstitial;
  PauseButtonInterstitial PauseButton_Interstitial;
  PauseHomeInterstitial PauseHome_Interstitial;
  GameOverScreenInterstitial GameOverScreen_Interstitial;
  GameOverHomeInterstitial GameOverHome_Interstitial;
  GarageSelectionInterstitial GarageSelection_Interstitial;
  ModeSelectionInterstitial ModeSelection_Interstitial;
  LevelSelectionInterstitial LevelSelection_Interstitial;
  EnvironmentSelectionInterstitial EnvironmentSelection_Interstitial;
  CharacterSelectionInterstitial CharacterSelection_Interstitial;
  BackLevelToModeInterstitial Back_LevelToMode_Interstitial;
  BackModeToGarageInterstitial Back_ModeToGarage_Interstitial;
  BackGarageToMainMenuInterstitial Back_GarageToMainMenu_Interstitial;
  ExitButtonInterstitial ExitButton_Interstitial;
  GameOverNextInterstitial GameOverNext_Interstitial;
  GameOverNextToGarageInterstitial GameOverNextToGarage_Interstitial;
  DirectControlledInterstitial DirectControlled_Interstitial;
  template <class V>
  void Fields(V& v) {
    v("MainMenuPlay_Interstitial", MainMenuPlay_Interstitial);
    v("PauseButton_Interstitial", PauseButton_Interstitial);
    v("PauseHome_Interstitial", PauseHome_Interstitial);
    v("GameOverScreen_Interstitial", GameOverScreen_Interstitial);
    v("GameOverHome_Interstitial", GameOverHome_Interstitial);
    v("GarageSelection_Interstitial", GarageSelection_Interstitial);
    v("ModeSelection_Interstitial", ModeSelection_Interstitial);
    v("LevelSelection_Interstitial", LevelSelection_Interstitial);
    v("EnvironmentSelection_Interstitial", EnvironmentSelection_Interstitial);
    v("CharacterSelection_Interstitial", CharacterSelection_Interstitial);
    v("Back_LevelToMode_Interstitial", Back_LevelToMode_Interstitial);
    v("Back_ModeToGarage_Interstitial", Back_ModeToGarage_Interstitial);
    v("Back_GarageToMainMenu_Interstitial", Back_GarageToMainMenu_Interstitial);
    v("ExitButton_Interstitial", ExitButton_Interstitial);
    v("GameOverNext_Interstitial", GameOverNext_Interstitial);
    v("GameOverNextToGarage_Interstitial", GameOverNextToGarage_Interstitial);
    v("DirectControlled_Interstitial", DirectControlled_Interstitial);
  }
};

struct Rewarded {
  ModeSelection3xRewarded ModeSelection3x_Rewarded;
  DailyReward2xRewarded DailyReward2x_Rewarded;
  ShopPanelFreeCoinsRewarded ShopPanelFreeCoins_Rewarded;
  UnlockMissionRewarded UnlockMission_Rewarded;
  FuelGameplayRewarded FuelGameplay_Rewarded;
  TimeGameplayRewarded TimeGameplay_Rewarded;
  HealthGameplayRewarded HealthGameplay_Rewarded;
  FreeCoinsVehicleSelectionRewarded FreeCoinsVehicleSelection_Rewarded;
  TryCarVideoRewarded TryCarVideo_Rewarded;
  UnlockTrialCarRewarded UnlockTrialCar_Rewarded;
  SkipMissionGameFailedRewarded SkipMissionGameFailed_Rewarded;
  MissionComplete2xRewardRewarded MissionComplete2xReward_Rewarded;
  GameCompleteRestartRewarded GameCompleteRestart_Rewarded;
  GameFailedRestartRewarded GameFailedRestart_Rewarded;
  PauseRestartRewarded PauseRestart_Rewarded;
  SkipMissionGamePlayRewarded SkipMissionGamePlay_Rewarded;
  ReviveRewarded Revive_Rewarded;
  UnlockVehicleRewarded UnlockVehicle_Rewarded;
  DirectControlledRewarded DirectControlled_Rewarded;
  template <class V>
  void Fields(V& v) {
    v("ModeSelection3x_Rewarded", ModeSelection3x_Rewarded);
    v("DailyReward2x_Rewarded", DailyReward2x_Rewarded);
    v("ShopPanelFreeCoins_Rewarded", ShopPanelFreeCoins_Rewarded);
    v("UnlockMission_Rewarded", UnlockMission_Rewarded);
    v("FuelGameplay_Rewarded", FuelGameplay_Rewarded);
    v("TimeGameplay_Rewarded", TimeGameplay_Rewarded);
    v("HealthGameplay_Rewarded", HealthGameplay_Rewarded);
    v("FreeCoinsVehicleSelection_Rewarded", FreeCoinsVehicleSelection_Rewarded);
    v("TryCarVideo_Rewarded", TryCarVideo_Rewarded);
    v("UnlockTrialCar_Rewarded", UnlockTrialCar_Rewarded);
    v("SkipMissionGameFailed_Rewarded", SkipMissionGameFailed_Rewarded);
    v("MissionComplete2xReward_Rewarded", MissionComplete2xReward_Rewarded);
    v("GameCompleteRestart_Rewarded", GameCompleteRestart_Rewarded);
    v("GameFailedRestart_Rewarded", GameFailedRestart_Rewarded);
    v("PauseRestart_Rewarded", PauseRestart_Rewarded);
    v("SkipMissionGamePlay_Rewarded", SkipMissionGamePlay_Rewarded);
    v("Revive_Rewarded", Revive_Rewarded);
    v("UnlockVehicle_Rewarded", UnlockVehicle_Rewarded);
    v("DirectControlled_Rewarded", DirectControlled_Rewarded);
  }
};

// --- Timers, panels and other settings. ---

// The ad-break interstitial, its timers and its square banner and banner.
struct AdBreakInterstitial {
  bool AdStatus = false;
  std::string AdType;
  float AdBreakPanelTimer = 0;  // seconds the ad-break timer runs before the panel opens
  float AdBreakAdTimer = 0;     // seconds of countdown on the panel before the interstitial
  bool AdBreakSquareBanner = false;
  std::string SquareBannerPosition;
  std::string AdBreakSqaureBannerType;
  bool AdBreakBanner = false;
  std::string BannerAdSize;
  std::string BannerPosition;
  std::string AdBreakBannerType;
  template <class V>
  void Fields(V& v) {
    v("AdStatus", AdStatus);
    v("AdType", AdType);
    v("AdBreakPanelTimer", AdBreakPanelTimer);
    v("AdBreakAdTimer", AdBreakAdTimer);
    v("AdBreakSquareBanner", AdBreakSquareBanner);
    v("SquareBannerPosition", SquareBannerPosition);
    v("AdBreakSqaureBannerType", AdBreakSqaureBannerType);
    v("AdBreakBanner", AdBreakBanner);
    v("BannerAdSize", BannerAdSize);
    v("BannerPosition", BannerPosition);
    v("AdBreakBannerType", AdBreakBannerType);
  }
};

// The delay-ad timer: least time between two interstitials.
struct DelayAdsWork {
  bool DelayTimer = false;
  float AdsDelay_Timer = 0;
  template <class V>
  void Fields(V& v) {
    v("DelayTimer", DelayTimer);
    v("AdsDelay_Timer", AdsDelay_Timer);
  }
};

// The initial gear-up timer: time after an apply before the first interstitial.
struct InitialGearUpTimerWork {
  bool InitialTimer = false;
  float InitialDelay_Timer = 0;
  template <class V>
  void Fields(V& v) {
    v("InitialTimer", InitialTimer);
    v("InitialDelay_Timer", InitialDelay_Timer);
  }
};

// The loading panel shown before each interstitial and how long it stays up.
struct InterstitialLoadingPanel {
  bool ShowPanel = false;
  float Interstitial_AdTimer = 0;
  template <class V>
  void Fields(V& v) {
    v("ShowPanel", ShowPanel);
    v("Interstitial_AdTimer", Interstitial_AdTimer);
  }
};

// The internet switch, two loop flags and the RAM thresholds (megabytes).
struct OtherVaribles {
  bool Check_Device_Internet = false;
  bool CoreGameplayLoop = false;
  bool Menu_To_Gameplay = false;
  float Min_Total_RAM = 0;
  float Available_RAM_Threshold = 0;
  template <class V>
  void Fields(V& v) {
    v("Check_Device_Internet", Check_Device_Internet);
    v("CoreGameplayLoop", CoreGameplayLoop);
    v("Menu_To_Gameplay", Menu_To_Gameplay);
    v("Min_Total_RAM", Min_Total_RAM);
    v("Available_RAM_Threshold", Available_RAM_Threshold);
  }
};

}  // namespace remote
