/*
 * Gives the settings document a typed shape: nested records whose member names double as the
 * document's keys, so a visitor can walk the whole tree without code for each record. RemoteValues
 * keeps one filled tree in LoadRemoteValues and hands single placement records to its show
 * methods, while PlacementInspector reaches the same records by section and key. A new field needs
 * two entries, the member and its line in Fields; the compiler does not notice when the second is
 * left out.
 */
#pragma once
// The records of the remote settings document: plain data holders with public
// fields and no behaviour. Each record lists its fields once, in declared order,
// in `Fields(visitor)`: each as its key and its member (RG_FIELD), the key being
// the member's name, letter for letter (the misspellings are the document
// format). Nothing is set by the records themselves: a field no document and no
// scene ever filled is false, 0 or "". The values a run starts from are the
// built-in document's (RemoteValuesParser::kBuiltInDocument), the one place
// they are written.
//
// Sections:  unit identifiers (AcornIds, OakIds, AdIds); the three placement
// shapes; one class per placement (its key without underscores); the section
// records; the timer, panel and other settings.
#include <string>

#include "platform/engine/FieldName.h"

namespace remote {

// --- Unit identifiers. ---

// Unit identifiers of the first ad network, three per format, tried in order.
struct AcornIds {
  // The number is the place in the try order: RemoteValues::AssignAdIds copies Id1 to Id3 into
  // entries 0 to 2 of the controller's list.
  std::string AcornBannerId1, AcornBannerId2, AcornBannerId3;
  std::string AcornSquareBannerId1, AcornSquareBannerId2, AcornSquareBannerId3;
  // Spelled "Intersitial" here and in OakIds, but "Interstitial" in the section record; each
  // spelling is a key of its own and must match the document.
  std::string AcornIntersitialId1, AcornIntersitialId2, AcornIntersitialId3;
  std::string AcornRewardedId1, AcornRewardedId2, AcornRewardedId3;
  // App-open has a single identifier, which goes to entry 0 of its list.
  std::string AcornAppOpenId;
  // Fields is static and gets no record: a visitor learns which members exist and must bring its
  // own object to read or write them. The visitor is taken by reference, so what it gathers in one
  // call is still there in the next.
  template <class V>
  static void Fields(V& v) {
    using Self = AcornIds;
    // The order of these lines is the order in which a visitor meets the fields, so keep it equal
    // to the declarations when adding one.
    v(RG_FIELD(AcornBannerId1));
    v(RG_FIELD(AcornBannerId2));
    v(RG_FIELD(AcornBannerId3));
    v(RG_FIELD(AcornSquareBannerId1));
    v(RG_FIELD(AcornSquareBannerId2));
    v(RG_FIELD(AcornSquareBannerId3));
    v(RG_FIELD(AcornIntersitialId1));
    v(RG_FIELD(AcornIntersitialId2));
    v(RG_FIELD(AcornIntersitialId3));
    v(RG_FIELD(AcornRewardedId1));
    v(RG_FIELD(AcornRewardedId2));
    v(RG_FIELD(AcornRewardedId3));
    v(RG_FIELD(AcornAppOpenId));
  }
};

// Unit identifiers of the second ad network, one per format (MRec: the square banner).
struct OakIds {
  // One string per format, with no fallback list; AssignAdIds copies each into its own field of
  // the Oak controller.
  std::string OakBannerId, OakIntersitialId, OakRewardedId, OakMRecId;
  template <class V>
  static void Fields(V& v) {
    using Self = OakIds;
    v(RG_FIELD(OakBannerId));
    v(RG_FIELD(OakIntersitialId));
    v(RG_FIELD(OakRewardedId));
    v(RG_FIELD(OakMRecId));
  }
};

// Groups both networks' identifiers under one key, so a single document supplies them together.
struct AdIds {
  // The member has the same name as its type, so the type is written with its namespace;
  // unqualified, the name would change meaning inside the class, which the language does not
  // allow.
  remote::AcornIds AcornIds;
  remote::OakIds OakIds;
  template <class V>
  static void Fields(V& v) {
    using Self = AdIds;
    // The members handed over here are records themselves, so a visitor that wants the strings has
    // to descend into their own Fields.
    v(RG_FIELD(AcornIds));
    v(RG_FIELD(OakIds));
  }
};

// --- Placement shapes. ---

// App-open, interstitial and rewarded placements: switch and network tag.
struct PlainPlacement {
  // False until something fills it, so a placement that the document does not mention stays off
  // and its request ends as SwitchOff.
  bool AdStatus = false;
  // Compared as an exact, case-sensitive word. For interstitial and rewarded requests "Acorn"
  // picks the first network, and other tags, the empty one included, go to the second; the paced
  // interstitials also know "TimerAd".
  std::string AdType;
  template <class V>
  static void Fields(V& v) {
    using Self = PlainPlacement;
    v(RG_FIELD(AdStatus));
    v(RG_FIELD(AdType));
  }
};

// Banner placements: switch, network tag, size word and position word.
struct BannerPlacement {
  // The switch and tag repeat those of PlainPlacement, but there is no common base, so a banner
  // record cannot be passed where a PlainPlacement is expected.
  bool AdStatus = false;
  std::string AdType;
  // Size and position stay as words here; the record does not check them, so an unknown word is
  // kept as it came.
  std::string AdSize;
  std::string BannerPosition;
  template <class V>
  static void Fields(V& v) {
    using Self = BannerPlacement;
    v(RG_FIELD(AdStatus));
    v(RG_FIELD(AdType));
    v(RG_FIELD(AdSize));
    v(RG_FIELD(BannerPosition));
  }
};

// Square-banner placements: switch, network tag and position word.
struct SquareBannerPlacement {
  bool AdStatus = false;
  std::string AdType;
  // The misspelling is the key. The ad-break record spells its own position key
  // SquareBannerPosition, so the two are not interchangeable.
  std::string SqaureBannerPosition;
  template <class V>
  static void Fields(V& v) {
    using Self = SquareBannerPlacement;
    v(RG_FIELD(AdStatus));
    v(RG_FIELD(AdType));
    v(RG_FIELD(SqaureBannerPosition));
  }
};

// --- One class per placement. ---

struct OnPauseAppOpen : PlainPlacement {};
// Each placement has its own type but adds no members, so it inherits Fields from its shape, where
// Self is the shape. A member added to one of these types would therefore not be listed unless the
// type also gets its own Fields. The public base is what lets RemoteValues pass any of the plain
// ones as a const PlainPlacement&.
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
// Shares the plain shape with the other interstitials; what differs is the method that reads it,
// which asks under the fixed name "_DC_Interstitial".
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
// The three restart types have the same shape as the rewarded ones around them, but RemoteValues
// sends them through RestartPlacement(), which shows an interstitial and takes no reward callback.
struct GameCompleteRestartRewarded : PlainPlacement {};
struct GameFailedRestartRewarded : PlainPlacement {};
struct PauseRestartRewarded : PlainPlacement {};
struct SkipMissionGamePlayRewarded : PlainPlacement {};
struct ReviveRewarded : PlainPlacement {};
struct UnlockVehicleRewarded : PlainPlacement {};
struct DirectControlledRewarded : PlainPlacement {};

// --- Sections. ---

struct AppOpen {
  // Read in two ways: OnPause_AppOpen_Ad() shows an ad through it, and
  // AppOpenFromBackGroundStatus() answers yes only when it is on and tagged exactly "Acorn".
  OnPauseAppOpen OnPause_AppOpen;
  RateUsAppOpen RateUs_AppOpen;
  MoreGamesAppOpen MoreGames_AppOpen;
  CrossPromoAppOpen CrossPromo_AppOpen;
  PrivacyPolicyAppOpen PrivacyPolicy_AppOpen;
  template <class V>
  static void Fields(V& v) {
    using Self = AppOpen;
    // PlacementInspector adds "_Ad" to these keys to find the decisions, so renaming one also
    // means changing the name that RemoteValues passes to AppOpenPlacement().
    v(RG_FIELD(OnPause_AppOpen));
    v(RG_FIELD(RateUs_AppOpen));
    v(RG_FIELD(MoreGames_AppOpen));
    v(RG_FIELD(CrossPromo_AppOpen));
    v(RG_FIELD(PrivacyPolicy_AppOpen));
  }
};

// The type name without underscores and the member name with one differ on purpose: only the
// member name is a key of the document.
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
  static void Fields(V& v) {
    using Self = Banner;
    v(RG_FIELD(PrivacyPolicy_Banner));
    v(RG_FIELD(MainMenuScreen_Banner));
    v(RG_FIELD(VehicleSelection_Banner));
    v(RG_FIELD(ModeSelection_Banner));
    v(RG_FIELD(LevelSelection_Banner));
    v(RG_FIELD(IAPScreen_Banner));
    v(RG_FIELD(GamePlay_Banner));
    v(RG_FIELD(GameComplete_Banner));
    v(RG_FIELD(GameFail_Banner));
    v(RG_FIELD(GameTimeUp_Banner));
    v(RG_FIELD(PauseMenu_Banner));
  }
};

// The records of this section carry no size word, unlike those in Banner.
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
  static void Fields(V& v) {
    using Self = SquareBanner;
    v(RG_FIELD(ExitPanel_SquareBanner));
    v(RG_FIELD(LoadingScreen_SquareBanner));
    v(RG_FIELD(Gameplay_SquareBanner));
    v(RG_FIELD(ModeSelection_SquareBanner));
    v(RG_FIELD(PausePanel_SquareBanner));
    v(RG_FIELD(GameOver_SquareBanner));
    v(RG_FIELD(SettingPanel_SquareBanner));
    v(RG_FIELD(DirectControlled_SquareBanner));
  }
};

// For most of these the key is also the name under which RemoteValues asks for a decision, so the
// inspector finds the decision by the key unchanged.
struct Interstitial {
  MainMenuPlayInterstitial MainMenuPlay_Interstitial;
  PauseButtonInterstitial PauseButton_Interstitial;
  PauseHomeInterstitial PauseHome_Interstitial;
  // Served by GameOverStart_Interstitial_Ad(); the method name differs from the key, while the
  // decision goes by the key.
  GameOverScreenInterstitial GameOverScreen_Interstitial;
  GameOverHomeInterstitial GameOverHome_Interstitial;
  GarageSelectionInterstitial GarageSelection_Interstitial;
  ModeSelectionInterstitial ModeSelection_Interstitial;
  LevelSelectionInterstitial LevelSelection_Interstitial;
  EnvironmentSelectionInterstitial EnvironmentSelection_Interstitial;
  CharacterSelectionInterstitial CharacterSelection_Interstitial;
  // Here the type BackLevelToModeInterstitial loses two underscores of its key, so the key cannot
  // be derived from the type name.
  BackLevelToModeInterstitial Back_LevelToMode_Interstitial;
  BackModeToGarageInterstitial Back_ModeToGarage_Interstitial;
  BackGarageToMainMenuInterstitial Back_GarageToMainMenu_Interstitial;
  ExitButtonInterstitial ExitButton_Interstitial;
  GameOverNextInterstitial GameOverNext_Interstitial;
  GameOverNextToGarageInterstitial GameOverNextToGarage_Interstitial;
  // One record for interstitials whose callers name the placement themselves; one switch and one
  // tag therefore govern them together.
  DirectControlledInterstitial DirectControlled_Interstitial;
  template <class V>
  static void Fields(V& v) {
    using Self = Interstitial;
    v(RG_FIELD(MainMenuPlay_Interstitial));
    v(RG_FIELD(PauseButton_Interstitial));
    v(RG_FIELD(PauseHome_Interstitial));
    v(RG_FIELD(GameOverScreen_Interstitial));
    v(RG_FIELD(GameOverHome_Interstitial));
    v(RG_FIELD(GarageSelection_Interstitial));
    v(RG_FIELD(ModeSelection_Interstitial));
    v(RG_FIELD(LevelSelection_Interstitial));
    v(RG_FIELD(EnvironmentSelection_Interstitial));
    v(RG_FIELD(CharacterSelection_Interstitial));
    v(RG_FIELD(Back_LevelToMode_Interstitial));
    v(RG_FIELD(Back_ModeToGarage_Interstitial));
    v(RG_FIELD(Back_GarageToMainMenu_Interstitial));
    v(RG_FIELD(ExitButton_Interstitial));
    v(RG_FIELD(GameOverNext_Interstitial));
    v(RG_FIELD(GameOverNextToGarage_Interstitial));
    v(RG_FIELD(DirectControlled_Interstitial));
  }
};

// Holds two kinds of records: those that pay a reward, and the restart trio that is shown as
// interstitials but configured here.
struct Rewarded {
  // RemoteValues builds its rewarded methods by joining a name with "_Rewarded", so this member
  // name must stay in step with the entry ModeSelection3x in that list.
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
  // The inspector recognises this and the next two by "Restart_Rewarded" in the key and looks up
  // the decision under the same key ending in "_Interstitial". Another key containing that text
  // would be treated the same way.
  GameCompleteRestartRewarded GameCompleteRestart_Rewarded;
  GameFailedRestartRewarded GameFailedRestart_Rewarded;
  PauseRestartRewarded PauseRestart_Rewarded;
  SkipMissionGamePlayRewarded SkipMissionGamePlay_Rewarded;
  ReviveRewarded Revive_Rewarded;
  UnlockVehicleRewarded UnlockVehicle_Rewarded;
  // One switch and tag for rewarded ads named by the caller; the decision name is the caller's
  // name with a suffix that depends on the tag.
  DirectControlledRewarded DirectControlled_Rewarded;
  template <class V>
  static void Fields(V& v) {
    using Self = Rewarded;
    v(RG_FIELD(ModeSelection3x_Rewarded));
    v(RG_FIELD(DailyReward2x_Rewarded));
    v(RG_FIELD(ShopPanelFreeCoins_Rewarded));
    v(RG_FIELD(UnlockMission_Rewarded));
    v(RG_FIELD(FuelGameplay_Rewarded));
    v(RG_FIELD(TimeGameplay_Rewarded));
    v(RG_FIELD(HealthGameplay_Rewarded));
    v(RG_FIELD(FreeCoinsVehicleSelection_Rewarded));
    v(RG_FIELD(TryCarVideo_Rewarded));
    v(RG_FIELD(UnlockTrialCar_Rewarded));
    v(RG_FIELD(SkipMissionGameFailed_Rewarded));
    v(RG_FIELD(MissionComplete2xReward_Rewarded));
    v(RG_FIELD(GameCompleteRestart_Rewarded));
    v(RG_FIELD(GameFailedRestart_Rewarded));
    v(RG_FIELD(PauseRestart_Rewarded));
    v(RG_FIELD(SkipMissionGamePlay_Rewarded));
    v(RG_FIELD(Revive_Rewarded));
    v(RG_FIELD(UnlockVehicle_Rewarded));
    v(RG_FIELD(DirectControlled_Rewarded));
  }
};

// --- Timers, panels and other settings. ---

// The ad-break interstitial, its timers and its square banner and banner.
struct AdBreakInterstitial {
  // The interstitial, the square banner and the banner have separate switches, each with its own
  // network type, so they can be turned on independently.
  bool AdStatus = false;
  std::string AdType;
  // A Default outcome writes 20 here and 30 into AdBreakAdTimer before the document is parsed into
  // the same record.
  float AdBreakPanelTimer = 0;  // seconds the ad-break timer runs before the panel opens
  float AdBreakAdTimer = 0;     // seconds of countdown on the panel before the interstitial
  bool AdBreakSquareBanner = false;
  // Spelled correctly, while the type key below has "Sqaure"; both spellings belong to the format.
  std::string SquareBannerPosition;
  std::string AdBreakSqaureBannerType;
  bool AdBreakBanner = false;
  // Prefixed with "Banner" because this record is flat: size, position and type of both banner
  // kinds share one level of keys.
  std::string BannerAdSize;
  std::string BannerPosition;
  std::string AdBreakBannerType;
  template <class V>
  static void Fields(V& v) {
    using Self = AdBreakInterstitial;
    v(RG_FIELD(AdStatus));
    v(RG_FIELD(AdType));
    v(RG_FIELD(AdBreakPanelTimer));
    v(RG_FIELD(AdBreakAdTimer));
    v(RG_FIELD(AdBreakSquareBanner));
    v(RG_FIELD(SquareBannerPosition));
    v(RG_FIELD(AdBreakSqaureBannerType));
    v(RG_FIELD(AdBreakBanner));
    v(RG_FIELD(BannerAdSize));
    v(RG_FIELD(BannerPosition));
    v(RG_FIELD(AdBreakBannerType));
  }
};

// The delay-ad timer: least time between two interstitials.
struct DelayAdsWork {
  // When set, applying the document marks the timer as started and also sets ShowAdNow, so
  // counting begins only after ResetDelayAdTimer() has cleared that flag.
  bool DelayTimer = false;
  // Seconds, compared with the frame times that RemoteValues::Update adds up. With 30, ShowAdNow
  // returns on the first frame whose sum reaches 30.
  float AdsDelay_Timer = 0;
  template <class V>
  static void Fields(V& v) {
    using Self = DelayAdsWork;
    v(RG_FIELD(DelayTimer));
    v(RG_FIELD(AdsDelay_Timer));
  }
};

// The initial gear-up timer: time after an apply before the first interstitial.
struct InitialGearUpTimerWork {
  // When set, Call_Interstitial_Ad refuses with GearUpTimer until Initial_GearUp_Complete is true.
  bool InitialTimer = false;
  // Seconds; becomes timeToComplete_InitialAdTimer on apply. With 0 the wait ends on the first
  // counted frame.
  float InitialDelay_Timer = 0;
  template <class V>
  static void Fields(V& v) {
    using Self = InitialGearUpTimerWork;
    v(RG_FIELD(InitialTimer));
    v(RG_FIELD(InitialDelay_Timer));
  }
};

// The loading panel shown before each interstitial and how long it stays up.
struct InterstitialLoadingPanel {
  // Off also means no wait: Call_Interstitial_Ad then sets the delay to 0 and keeps the panel
  // hidden.
  bool ShowPanel = false;
  // RemoteValues stores this less 0.3 s as the wait before the show, so 3 here gives a wait of 2.7
  // s.
  float Interstitial_AdTimer = 0;
  template <class V>
  static void Fields(V& v) {
    using Self = InterstitialLoadingPanel;
    v(RG_FIELD(ShowPanel));
    v(RG_FIELD(Interstitial_AdTimer));
  }
};

// The internet switch, two loop flags and the RAM thresholds (megabytes).
struct OtherVaribles {
  // Unlike the two loop flags, this is not copied when the document is applied but on each
  // interstitial request that passes the RAM gate.
  bool Check_Device_Internet = false;
  // This flag and the next are copied to RemoteValues on each successful apply, over the false
  // that Start() gives them.
  bool CoreGameplayLoop = false;
  bool Menu_To_Gameplay = false;
  // Becomes the gate's deviceMemNeeded; a Default outcome puts 2048 here first.
  float Min_Total_RAM = 0;
  // Becomes the gate's No_Ads_Threshold, the free memory needed for ads; a Default outcome puts
  // 300 here first.
  float Available_RAM_Threshold = 0;
  template <class V>
  static void Fields(V& v) {
    using Self = OtherVaribles;
    v(RG_FIELD(Check_Device_Internet));
    v(RG_FIELD(CoreGameplayLoop));
    v(RG_FIELD(Menu_To_Gameplay));
    v(RG_FIELD(Min_Total_RAM));
    v(RG_FIELD(Available_RAM_Threshold));
  }
};

}  // namespace remote
