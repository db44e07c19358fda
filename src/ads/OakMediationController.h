#pragma once
// The second ad network's controller (network tag "OAK"). One per run, beside
// RemoteValues, which reaches it through its scene reference `OAKManager` (there
// is no static instance). It starts the network's SDK with the SDK key and, 2 s
// after the SDK reports readiness, runs four formats through it: a banner, a
// square banner (the network's medium rectangle), an interstitial and a
// rewarded ad, one unit identifier each.
//
// A failed interstitial or rewarded load is retried on the same unit after 2,
// 4, 8, 16, 32 and then 64 s (delayed calls on game time); a successful load
// starts the count again. When its own interstitial or rewarded ad is not ready
// it hands the request to the first network's controller. It keeps that
// controller's `ShowingAd` and `CallAd` flags, so the app-open ad stays away
// while a second-network ad is up, and it reports every paid impression to the
// event analytics service ("ad_impression", "paid_ad_impression") and to the
// attribution service.
//
// Ads removed: this controller reads the stored "RemoveAds" itself (start-up,
// banners, square banners, interstitial shows); rewarded shows are never refused.
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/sdk/AdRevenueInfo.h"
#include "platform/sdk/OakSdk.h"

namespace sdk {
struct OakErrorInfo;
}

class OakMediationController : public engine::Component {
 public:
  // The nine positions of banners and square banners: the network SDK's own, with its numbers.
  using MRECBannerPosition = sdk::OakAdPosition;

  // Build settings (see src/CMakeLists.txt); the remote settings apply overwrites the four units.
  static const char* DefaultSdkKey();
  static const char* DefaultBannerUnit();
  static const char* DefaultInterstitialUnit();
  static const char* DefaultRewardedUnit();
  static const char* DefaultMRecUnit();

  std::string OakSdkKey = DefaultSdkKey();                           // SDK key given to the network at start
  std::string BannerAdUnitId = DefaultBannerUnit();                  // banner unit
  std::string InterstitialAdUnitId = DefaultInterstitialUnit();      // interstitial unit
  std::string RewardedAdUnitId = DefaultRewardedUnit();              // rewarded unit
  std::string MRecAdUnitId = DefaultMRecUnit();                      // square-banner (medium rectangle) unit
  MRECBannerPosition MREC_Banner_Pos = MRECBannerPosition::TopLeft;  // where the square banner is created (scene)
  std::function<void()> RewardedCallBack;  // completion action of the rewarded show in progress
  int interstitialRetryAttempt = 0;        // interstitial load failures since the last successful load
  int rewardedRetryAttempt = 0;            // rewarded load failures since the last successful load
  bool BannerLoaded = false;               // the banner's last load succeeded

  // The delay in seconds before the load retry after `attempt` failures in a row: 2^min(6, attempt).
  static float RetryDelay(int attempt);

  // Subscribes to the SDK's start-up, sets the key and starts the SDK; loads nothing.
  void Start() override;
  void OnDestroy() override;

  // Creates the formats and starts their loads (2 s after the SDK is ready).
  void CallOakAfterDelay();
  // Moves the banner to `position` and shows it, unless ads are removed.
  void Show_OAK_Banner(MRECBannerPosition position);
  void Hide_OAK_Banner();
  // Moves the square banner to `position` and shows it, unless ads are removed.
  void ShowOakSqaureBanner(MRECBannerPosition position);
  void HideOakSqaureBanner();
  // Shows the interstitial under the delay-ad pacing rule, or hands the request to the first network.
  void ShowInterstitial();
  // Shows the rewarded ad; `RewardCallback` runs at most once, when a reward is received
  // (from this network, or from the first network when the request was handed to it).
  void ShowRewardedAd(std::function<void()> RewardCallback);
  // Opens the SDK's mediation debugger.
  void Show_Oak_Debugger();

  // Field table for scene data; operations by name.
  static void Describe(engine::TypeBuilder<OakMediationController>& t);

 private:
  // The network's name in the decision record.
  static constexpr const char* kNetwork = "OAK";
  // The decision's remark when this network has no full-screen ad ready.
  static std::string NotReady(int retryAttempt);
  void OnSdkInitialized();
  void InitializeBannerAds();
  void InitializeInterstitialAds();
  void InitializeMRecAds();
  void InitializeRewardedAds();
  void LoadInterstitial();
  void LoadRewardedAd();
  // The retry after a failed load: counts the failure, logs `text` with the error's name and
  // schedules `operation` after RetryDelay.
  void RetryAfterFailure(int& attempt, const char* text, const sdk::OakErrorInfo& error, const char* operation);
  // The paid-impression report of every format.
  void ReportRevenue(const sdk::AdInfo& info);
  bool AdsRemovedStored();

  bool started_ = false;
  // Handlers check this so events that outlive the controller do nothing.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
