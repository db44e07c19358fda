#pragma once
// The first ad network's controller (network tag "Acorn"). One per run, beside
// RemoteValues. It configures and starts the network's SDK, holds the unit
// identifier lists of five formats with one cursor each, loads and shows the
// banner and square banner views and the interstitial, rewarded and app-open
// ads, reports their revenue, and owns the
// `ShowingAd` flag that keeps the app-open ad from covering another full-screen ad.
//
// Every format walks its identifier list on load failures (the waterfall): a
// failure moves the cursor one step and loads again until the last entry has
// failed; a success leaves the cursor where it is, and no cursor ever goes back.
//
// Logs come in two kinds: plain lines written at once, and status lines queued
// on the SDK's main-thread executor, written during the next frame.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"
#include "platform/sdk/AcornAdRequest.h"
#include "platform/sdk/AcornAdTypes.h"
#include "platform/sdk/AcornBannerView.h"

namespace sdk {
class AcornInterstitialAd;
class AcornRewardedAd;
class AcornAppOpenAd;
class AcornFullScreenAd;
}  // namespace sdk

class AcornAdsController : public engine::Component {
 public:
  using LocalTime = std::chrono::system_clock::time_point;

  // Build settings.
  static constexpr const char* kSimulatorDevice = "SIMULATOR";
  static constexpr const char* kTestDeviceId = "5A1D3C7E9B2F4A6081C3E5F7092B4D6E";  // 32 upper-case hex digits
  static constexpr const char* kRequestKeyword = "ragdoll-party-game";              // 18 characters
  static constexpr const char* kSdkName = "Acorn";

  std::string Acorn_App_Id;                                  // the network's application identifier (scene)
  std::vector<std::string> Acorn_Banner_Ids{3};              // banner units, tried in index order
  int currentBanner = 0;                                     // cursor into Acorn_Banner_Ids
  std::vector<std::string> Acorn_SquareBanner_Ids{3};        // square-banner units
  int currentSquareBanner = 0;                               // cursor into Acorn_SquareBanner_Ids
  std::vector<std::string> Acorn_Interstitial_Id{3};         // interstitial units (scene: at least 3)
  int currentInterstitialId = 0;                             // cursor into Acorn_Interstitial_Id
  std::vector<std::string> Acorn_Rewarded_Id{3};             // rewarded units (scene: at least 3)
  int currentRewardedId = 0;                                 // cursor into Acorn_Rewarded_Id
  std::vector<std::string> Acorn_AppOpen_Id{1};              // app-open units (scene: at least 1)
  int currentAppOpenId = 0;                                  // cursor into Acorn_AppOpen_Id
  static constexpr std::chrono::hours APPOPEN_TIMEOUT{4};    // how long a loaded app-open ad stays usable
  LocalTime appOpenExpireTime{};                             // load time of the held app-open ad + APPOPEN_TIMEOUT
  std::shared_ptr<sdk::AcornAppOpenAd> appOpenAd;            // the held app-open ad
  std::shared_ptr<sdk::AcornBannerView> bannerView;          // the banner view last created
  std::shared_ptr<sdk::AcornBannerView> SquarebannerView;    // the square-banner view last created
  std::shared_ptr<sdk::AcornInterstitialAd> interstitialAd;  // the interstitial last loaded
  std::shared_ptr<sdk::AcornRewardedAd> rewardedAd;          // the rewarded ad last loaded
  bool isShowingAppOpenAd = false;                           // an app-open show started and has not ended
  std::function<void()> RewardedCallBack;                    // completion action of the rewarded show in progress
  bool ShowingAd = false;  // a full-screen ad of either network is up or was just asked for
  bool CallAd = false;     // a first-network interstitial show started and has not ended

  // The registered controller. A duplicate never registers and stays inert, so
  // this never refers to a removed controller while the first one lives.
  static inline engine::Ref<AcornAdsController> Instance;

  // The local date and time; replaced by tests that fake the clock.
  std::function<LocalTime()> localClock = [] { return std::chrono::system_clock::now(); };

  void Awake() override;
  // Configures and starts the SDK; requests no ad.
  void Start() override;
  void OnDestroy() override;

  // Clears `ShowingAd` one second from now (each call schedules its own clear).
  void ShowingAdStatus();
  void OffAdNow();
  // The SDK's application-state notice: on a return to the foreground, shows the
  // app-open ad when no other ad is up and the document's on-pause placement allows it.
  void OnAppStateChanged(sdk::AcornAppState state);

  // --- Banner and square banner: one view each, replaced by every request ---
  // Replaces the banner view with a new one of `AdType` at `adPosition` and loads it
  // (collapsible at the top or bottom centre when RemoteValues asks for it).
  void RequestBannerAd(sdk::AcornAdSize AdType, sdk::AcornAdPosition adPosition);
  void DestroyBannerAd();
  // Replaces the square-banner view with a new medium rectangle at `SquareBannerPos` and loads it.
  void RequestSquareBannerAd(sdk::AcornAdPosition SquareBannerPos);
  void DestroySquareBannerAd();
  // --- Interstitial ---
  void RequestAndLoadInterstitialAd();
  // Shows the held interstitial, subject to the delay-ad pacing rule and removed ads.
  void ShowInterstitialAd();
  void DestroyInterstitialAd();
  // --- Rewarded ---
  void RequestAndLoadRewardedAd();
  // Stores `RewardCallback` (replacing a pending one) and shows the held rewarded ad.
  // The action runs at most once, on the ad's paid event.
  void ShowRewardedAd(std::function<void()> RewardCallback);
  // --- App-open ---
  bool IsAppOpenAdAvailable() const;
  void RequestAndLoadAppOpenAd();
  void DestroyAppOpenAd();
  void ShowAppOpenAd();

  bool registered() const { return registered_; }

  // Field table for scene data; operations by name.
  static void Describe(engine::TypeBuilder<AcornAdsController>& t);

 private:
  void HandleInitCompleteAction(const sdk::AcornInitializationStatus& initstatus);
  sdk::AcornAdRequest CreateAdRequest() const;
  void PrintStatus(std::string message);
  // The waterfall step after a load failure; true when the cursor moved and a retry is due.
  bool AdvanceCursor(std::vector<std::string>& ids, int& cursor, const char* failed, const char* next,
                     const char* exhausted);
  // The status line of a paid event: `text`, the currency and the value in micro-units.
  void ReportPaid(const char* text, const sdk::AcornAdValue& value);
  void ReportAttribution(const sdk::AcornAdValue& value);
  static void SubscribeImpressions(const std::string& unit, const std::shared_ptr<sdk::AcornFullScreenAd>& ad);
  static void SubscribeImpressions(const std::string& unit, const std::shared_ptr<sdk::AcornBannerView>& view);
  void OnInterstitialLoaded(const std::string& interstitialId, const std::shared_ptr<sdk::AcornInterstitialAd>& ad,
                            const std::optional<sdk::AcornAdError>& error);
  void OnRewardedLoaded(const std::string& rewardedId, const std::shared_ptr<sdk::AcornRewardedAd>& ad,
                        const std::optional<sdk::AcornAdError>& error);
  void OnAppOpenLoaded(const std::shared_ptr<sdk::AcornAppOpenAd>& ad, const std::optional<sdk::AcornAdError>& error);
  void AppOpenWaterfall();
  bool AdsRemovedStored();

  bool registered_ = false;
  int appStateHandler_ = 0;
  // Load callbacks check this so a callback that outlives the controller does nothing.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
