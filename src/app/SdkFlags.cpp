/*
 * Supplies the command-line flags that steer the ad services, each with a handler that checks its
 * value and returns an error text, or an empty string on success. The profile, server and trace
 * handlers act on their shared service at once. The test-ad handler only posts Preview to the main
 * thread queue, because the preview needs a running engine. Preview opens a tool or the review
 * card directly, or initializes the ads, loads one and passes the result to ShowWhenLoaded.
 */
#include "app/SdkFlags.h"

#include <memory>

#include "ads/PlacementInspector.h"

#include "platform/engine/MainThreadQueue.h"
#include "platform/sdk/AcornAdRequest.h"
#include "platform/sdk/AcornAds.h"
#include "platform/sdk/AcornAppOpenAd.h"
#include "platform/sdk/AcornInterstitialAd.h"
#include "platform/sdk/AcornRewardedAd.h"
#include "platform/sdk/AdExchange.h"
#include "platform/sdk/OakMediationDebugger.h"
#include "platform/sdk/ReviewManager.h"
#include "platform/sdk/SdkTrace.h"

namespace app {
namespace {

// Holds the previewed ad until it closes.
template <class Ad>
void ShowWhenLoaded(std::shared_ptr<Ad> ad, std::optional<sdk::AcornAdError> error) {
  // A null ad means the load failed. The error is optional too, hence the fallback text; the game
  // carries on without the preview.
  if (!ad) {
    std::fprintf(stderr, "ragdoll_game: --show-test-ad: the test ad did not load (%s)\n",
                 error ? error->message.c_str() : "no answer");
    return;
  }
  // The callback captures the ad's own pointer, so the ad keeps itself alive after the loader lets
  // go of it. Clearing the callback on close ends that. It has to be set before Show, or an early
  // close would be missed.
  ad->OnAdFullScreenContentClosed = [ad] { ad->OnAdFullScreenContentClosed = nullptr; };
  // Only the rewarded ad is shown with an argument. With if constexpr, the call that does not fit
  // the ad type is never instantiated.
  if constexpr (std::is_same_v<Ad, sdk::AcornRewardedAd>) ad->Show(nullptr);
  else ad->Show();
}

// The first three kinds need no ad and return before the ad service is initialized.
void Preview(const std::string& kind) {
  if (kind == "debugger") {
    sdk::OakMediationDebugger::Open();
    return;
  }
  if (kind == "inspector") {
    PlacementInspector::Open();
    return;
  }
  if (kind == "review") {
    auto manager = std::make_shared<sdk::ReviewManager>();
    auto request = manager->RequestReviewFlow();
    // The flow finishes after Preview has returned, so the callback holds shared pointers to both
    // the manager and the request. Without a ticket no card is launched.
    request->operation->OnCompleted([manager, request] {
      if (request->ticket()) manager->LaunchReviewFlow(*request->ticket());
    });
    return;
  }
  // The load waits for initialization to report back, whatever status it reports. The kind is
  // captured by value because the callback can outlive this call. The last branch takes every
  // remaining kind, which the flag's check limits to app_open.
  sdk::AcornAds::Get().Initialize([kind](const sdk::AcornInitializationStatus&) {
    const sdk::AcornAdRequest request = sdk::AcornAdRequest::Builder().AddKeyword("preview").Build();
    if (kind == "interstitial")
      sdk::AcornInterstitialAd::Load(sdk::AcornAds::kTestInterstitialUnit, request,
                                     ShowWhenLoaded<sdk::AcornInterstitialAd>);
    else if (kind == "rewarded")
      sdk::AcornRewardedAd::Load(sdk::AcornAds::kTestRewardedUnit, request, ShowWhenLoaded<sdk::AcornRewardedAd>);
    else
      sdk::AcornAppOpenAd::Load(sdk::AcornAds::kTestAppOpenUnit, sdk::AcornAds::ScreenOrientation(), request,
                                ShowWhenLoaded<sdk::AcornAppOpenAd>);
  });
}

}  // namespace

std::vector<Flag> SdkFlags::Flags() {
  return {
      {"ad-profile", true,
       "the ad exchange's fill profile (JSON: fill, latency, timeout, error, revenue per network, format, unit)",
       [](GameApp&, const std::string& v) {
         if (v.empty()) return std::string("expected a file name");
         std::string error;
         auto profile = sdk::AdProfile::LoadFile(v, error);
         if (!profile) return error;
         // Reached only with a profile that loaded, so a bad file leaves the exchange's current
         // profile in place.
         sdk::AdExchange::Get().SetProfile(std::move(*profile));
         return std::string();
       },
       "FILE"},
      {"ad-server", true, "make every ad load an HTTP request to the ad server there (build/ad_server)",
       [](GameApp&, const std::string& v) {
         if (v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0)
           return "expected an http:// or https:// URL, got \"" + v + "\"";
         sdk::AdExchange::Get().SetServer(v);
         return std::string();
       },
       "URL"},
      {"sdk-trace", true, "write every stand-in SDK call and event there (NDJSON)",
       [](GameApp&, const std::string& v) {
         if (v.empty()) return std::string("expected a file name");
         std::string error;
         return sdk::SdkTrace::Get().Open(v, error) ? std::string() : error;
       },
       "FILE"},
      {"show-test-ad", true,
       "show a test ad (interstitial, rewarded, app_open), the review card (review), the mediation debugger (debugger) "
       "or "
       "the placement inspector (inspector) at start",
       [](GameApp&, const std::string& v) {
         // The kinds are checked while the flags are read, so a typing error is reported at once
         // instead of previewing an app-open ad. A kind added to Preview must be added here as
         // well.
         if (v != "interstitial" && v != "rewarded" && v != "app_open" && v != "review" && v != "debugger" &&
             v != "inspector")
           return "expected interstitial, rewarded, app_open, review, debugger or inspector, got \"" + v + "\"";
         // Runs in the engine's first frame.
         engine::MainThreadQueue::Get().Post([v] { Preview(v); });
         // Success means only that the preview is queued; a failed load shows up later on standard
         // error.
         return std::string();
       },
       "KIND"},
  };
}

}  // namespace app
