/*
 * Runs the ads of one network: banner, square banner, interstitial, rewarded and app-open. Each
 * format has a list of unit ids and a cursor into it; a failed load moves the cursor on and
 * requests again until the list ends. Start sets up the SDK, and its completion callback makes the
 * first full-screen requests; the load callbacks then store the ad and attach handlers that report
 * events and request the next one. ShowingAd is shared by the full-screen formats and keeps an
 * app-open ad from appearing over another ad. SDK callbacks hold a weak reference to alive_ and do
 * nothing once it has expired.
 */
#include "ads/AcornAdsController.h"

#include <algorithm>
#include <optional>
#include <sstream>

#include "ads/InterstitialAdHandler.h"
#include "ads/PlacementDecisions.h"
#include "ads/RemoteValues.h"
#include "ads/ToastMessage.h"
#include "analytics/AttributionHandler.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/sdk/AcornAds.h"
#include "platform/sdk/AcornAppOpenAd.h"
#include "platform/sdk/AcornInterstitialAd.h"
#include "platform/sdk/AcornRewardedAd.h"
#include "platform/sdk/AdRevenueInfo.h"
#include "platform/sdk/ProgressionAnalyticsService.h"

namespace {

// Progression ad-event actions and ad types.
constexpr const char* kShow = "Show";
constexpr const char* kClicked = "Clicked";
constexpr const char* kFailedShow = "FailedShow";
constexpr const char* kLoaded = "Loaded";
constexpr const char* kRewardReceived = "RewardReceived";
// Both banner formats report under this type; the placement text, "Banner" or "SquareBanner", is
// what tells their events apart.
constexpr const char* kBannerType = "Banner";
constexpr const char* kInterstitialType = "Interstitial";
constexpr const char* kRewardedType = "RewardedVideo";

// Adds this network's SDK name to each progression event, so callers pass just the action, the ad
// type and the placement.
void AdEvent(const char* action, const char* adType, const char* placement) {
  sdk::ProgressionAnalyticsService::Get().AddAdEvent(action, adType, AcornAdsController::kSdkName, placement);
}

const char* TrueFalse(bool b) { return b ? "True" : "False"; }

// The entry at `cursor`, or the last one when the list is shorter (never out of range).
std::string Entry(const std::vector<std::string>& ids, int cursor) {
  // Must come before the clamp below: with an empty list, size() - 1 would wrap to a huge value
  // and the index would be out of range.
  if (ids.empty()) return {};
  // A negative cursor means the first entry. Cast to size_t unclamped, -1 would become huge and
  // select the last entry instead. With three ids, -1 gives index 0 and 5 gives index 2.
  if (cursor < 0) cursor = 0;
  return ids[std::min<std::size_t>(std::size_t(cursor), ids.size() - 1)];
}

// A missing RemoteValues reads as false here and in AdsPurchased, so the configured unit ids are
// used and ads count as not purchased.
bool TestMode() { return RemoteValues::Instance && RemoteValues::Instance->TestAds; }
bool AdsPurchased() { return RemoteValues::Instance && RemoteValues::Instance->AdsPurchased; }

}  // namespace

// The first controller to wake claims Instance. registered_ remembers that claim, and Start and
// OnDestroy test it so a second controller neither initializes the SDK nor clears the first one's
// Instance.
void AcornAdsController::Awake() {
  if (!Instance) {
    Instance.Reset(this);
    registered_ = true;
  } else {
    engine::Log::Warning("A second AcornAdsController stays inert; the first one keeps the network.");
  }
}

void AcornAdsController::OnDestroy() {
  *alive_ = false;
  // The views leave the screen with their controller.
  DestroyBannerAd();
  // Both destroy calls return at once when there is no view, so teardown works whether or not a
  // banner was ever requested.
  DestroySquareBannerAd();
  // A handler id of 0 stands for no subscription. Removal matters because the subscribed lambda
  // captures this without a weak guard.
  if (appStateHandler_) sdk::AcornAds::Get().RemoveAppStateChangedHandler(appStateHandler_);
  appStateHandler_ = 0;
  // Only the controller that claimed Instance, and still holds it, gives it up.
  if (registered_ && Instance.get() == this) Instance.Reset();
}

// Configures the SDK before Initialize, then subscribes to app state changes. Ad requests wait for
// HandleInitCompleteAction; nothing is loaded from here directly.
void AcornAdsController::Start() {
  if (!registered_) return;
  auto& ads = sdk::AcornAds::Get();
  ads.SetAppPauseOnBackground(true);
  std::vector<std::string> testDevices{kSimulatorDevice, kTestDeviceId};
  sdk::AcornRequestConfiguration configuration;
  configuration.TagForChildDirectedTreatment = sdk::AcornRequestConfiguration::kChildDirectedUnspecified;
  configuration.TestDeviceIds = testDevices;
  ads.SetRequestConfiguration(configuration);
  // The ad handlers write plain members such as ShowingAd and the cursors without a lock, so they
  // depend on being raised on the main thread.
  ads.SetRaiseAdEventsOnMainThread(true);
  // The callback holds a weak copy of alive_, so it can outlive the controller without keeping the
  // flag alive, and it tests for expiry before touching this.
  std::weak_ptr<bool> alive = alive_;
  ads.Initialize([this, alive](const sdk::AcornInitializationStatus& s) {
    if (!alive.expired()) HandleInitCompleteAction(s);
  });
  appStateHandler_ = ads.AddAppStateChangedHandler([this](sdk::AcornAppState state) { OnAppStateChanged(state); });
}

// Queues the first requests onto the main thread instead of making them inside the SDK's callback.
// The liveness test is repeated in the queued task because the controller may go away between
// queuing and running.
void AcornAdsController::HandleInitCompleteAction(const sdk::AcornInitializationStatus&) {
  engine::Log::Info("Initialization complete.");
  std::weak_ptr<bool> alive = alive_;
  sdk::AcornAds::Get().MainThreadExecute([this, alive] {
    if (alive.expired()) return;
    engine::Log::Info("Acorn Initialization completed.");
    // The stored setting decides here, not RemoteValues.AdsPurchased.
    if (engine().prefs().GetInt("RemoveAds") == 0) {
      // Interstitial and app-open ads are requested only when the stored RemoveAds setting is 0,
      // which is also what GetInt is compared with in AdsRemovedStored.
      RequestAndLoadInterstitialAd();
      RequestAndLoadAppOpenAd();
    }
    // Outside the condition on purpose of the flow: rewarded ads are requested even for a player
    // whose RemoveAds setting is stored.
    RequestAndLoadRewardedAd();
  });
}

bool AcornAdsController::AdsRemovedStored() { return engine().prefs().GetInt("RemoveAds") != 0; }

// Lowers ShowingAd one second later, through OffAdNow, not at once. A return to the foreground
// within that second still finds the flag raised, so OnAppStateChanged answers AnotherAdUp and
// shows no app-open ad.
void AcornAdsController::ShowingAdStatus() { Invoke("OffAdNow", 1.0f); }

void AcornAdsController::OffAdNow() { ShowingAd = false; }

// Requests for all five formats are built here, so a change to the keyword or builder reaches each
// of them.
sdk::AcornAdRequest AcornAdsController::CreateAdRequest() const {
  return sdk::AcornAdRequest::Builder().AddKeyword(kRequestKeyword).Build();
}

// Logs from the main thread, whichever thread calls it. The message is taken by value and moved
// into the task because the caller's string may be gone by the time the task runs.
void AcornAdsController::PrintStatus(std::string message) {
  sdk::AcornAds::Get().MainThreadExecute([message = std::move(message)] { engine::Log::Info(message); });
}

// Moves a format's cursor to the next id after a failure and returns true when the caller should
// request again. With three ids the cursor goes 0, 1, 2; a failure at 2 logs the exhausted text
// and returns false. The cursor then keeps its place, so a later request starts from the last id
// reached, not from the first.
bool AcornAdsController::AdvanceCursor(std::vector<std::string>& ids, int& cursor, const char* failed, const char* next,
                                       const char* exhausted) {
  // The size is cast to int before subtracting: for an empty list this gives -1, so a cursor of 0
  // counts as exhausted. Unsigned arithmetic would wrap and let the cursor advance.
  if (cursor >= int(ids.size()) - 1) {
    engine::Log::Info(exhausted);
    return false;
  }
  engine::Log::Info(failed + std::to_string(cursor));
  ++cursor;
  engine::Log::Info(next + std::to_string(cursor));
  return true;
}

void AcornAdsController::ReportPaid(const char* text, const sdk::AcornAdValue& value) {
  PrintStatus(std::string(text) + " (currency: " + value.CurrencyCode + ", value: " + std::to_string(value.Value));
}

// Copies the network's paid value into the general sdk::AdValue, with the precision as a plain
// integer. Without an AttributionHandler the value is dropped.
void AcornAdsController::ReportAttribution(const sdk::AcornAdValue& value) {
  sdk::AdValue v;
  v.Value = value.Value;
  v.CurrencyCode = value.CurrencyCode;
  v.Precision = int(value.Precision);
  if (AttributionHandler::Instance) AttributionHandler::Instance->SendAcornRevEvent(v);
}

// Ties later impression reports to one ad object through its serial. The paid handlers pass the
// member pointer, which may already have been reset, hence the null test in both overloads.
void AcornAdsController::SubscribeImpressions(const std::string& unit,
                                              const std::shared_ptr<sdk::AcornFullScreenAd>& ad) {
  if (ad) sdk::ProgressionAnalyticsService::Get().SubscribeAcornImpressions(unit, ad->serial());
}

void AcornAdsController::SubscribeImpressions(const std::string& unit,
                                              const std::shared_ptr<sdk::AcornBannerView>& view) {
  if (view) sdk::ProgressionAnalyticsService::Get().SubscribeAcornImpressions(unit, view->serial());
}

// Offers an app-open ad when the app returns to the foreground. One placement question is opened
// with Ask, and each early return closes it with the outcome that applies: another ad up, switched
// off remotely, or ads removed.
void AcornAdsController::OnAppStateChanged(sdk::AcornAppState state) {
  engine::Log::Info(std::string("Acorn App State is ") + sdk::AcornAppStateName(state));
  std::weak_ptr<bool> alive = alive_;
  sdk::AcornAds::Get().MainThreadExecute([this, alive, state] {
    // Tested before Ask, so moving to the background opens no placement question.
    if (alive.expired() || state != sdk::AcornAppState::Foreground) return;
    PlacementDecisions& decisions = PlacementDecisions::Get();
    const std::uint64_t id = decisions.Ask("AppOpen_FromBackGround", "app_open");
    engine::Log::Info(std::string("Acorn Status of Ad = ") + TrueFalse(ShowingAd));
    if (ShowingAd) {
      engine::Log::Info("Showing Ad Thats Why Acorn App Open Not Shown");
      return decisions.Decide(id, AdOutcome::AnotherAdUp, kSdkName);
    }
    if (!RemoteValues::Instance || !RemoteValues::Instance->AppOpenFromBackGroundStatus()) {
      engine::Log::Info("Acorn App Open is Off From Remote Setting.");
      return decisions.Decide(id, AdOutcome::SwitchOff);
    }
    if (AdsRemovedStored()) return decisions.Decide(id, AdOutcome::AdsRemoved, kSdkName);
    // ShowAppOpenAd reports through DecideCurrent, which takes no id; the scope supplies this
    // question's id for the length of the call.
    PlacementDecisions::Scope scope(id);
    ShowAppOpenAd();
  });
}

// ---------------------------------------------------------------- banner and square banner

void AcornAdsController::RequestBannerAd(sdk::AcornAdSize AdType, sdk::AcornAdPosition adPosition) {
  // Creates a banner view, attaches its handlers and starts loading; there is no separate show
  // step. A purchase ends the request before any existing view is touched.
  if (AdsPurchased()) {
    PrintStatus("Banner Not Shown. Because You have Purchased Banner Ads.");
    return PlacementDecisions::DecideCurrent(AdOutcome::AdsRemoved, kSdkName);
  }
  // The view shows itself once its request fills.
  PlacementDecisions::DecideCurrent(
      AdOutcome::Shown, kSdkName, TestMode() ? sdk::AcornAds::kTestBannerUnit : Entry(Acorn_Banner_Ids, currentBanner));
  PrintStatus("Requesting Acorn Banner ad " + std::to_string(currentBanner));
  const std::string bannerId = TestMode() ? sdk::AcornAds::kTestBannerUnit : Entry(Acorn_Banner_Ids, currentBanner);
  // The old view goes before the new one is created, so the controller holds at most one banner.
  // The unit id was worked out above, and the paid handler keeps its own copy.
  DestroyBannerAd();
  bannerView = sdk::AcornBannerView::Create(bannerId, AdType, adPosition);
  sdk::AcornBannerView* raw =
      bannerView.get();  // handlers live in the view; capturing it strongly would keep it forever
  std::weak_ptr<bool> alive = alive_;
  auto guard = [alive] { return !alive.expired(); };
  // Reads the cursor when a handler runs, not when it is attached, so the logged number follows
  // later cursor moves.
  const auto c = [this] { return std::to_string(currentBanner); };
  raw->OnBannerAdLoaded = [this, guard, c] {
    if (!guard()) return;
    AdEvent(kLoaded, kBannerType, "Banner");
    PrintStatus("Acorn Banner ad " + c() + " loaded.");
  };
  // A failed load asks for the next id with the same size and position. With two ids, a failure at
  // 0 requests id 1; a failure there ends the chain until someone calls RequestBannerAd again.
  raw->OnBannerAdLoadFailed = [this, guard, c, AdType, adPosition](const sdk::AcornAdError& e) {
    if (!guard()) return;
    AdEvent(kFailedShow, kBannerType, "Banner");
    PrintStatus("Acorn Banner ad " + c() + " failed to load with error: " + e.GetMessage());
    if (AdvanceCursor(Acorn_Banner_Ids, currentBanner, "Failed To load Acorn Banner = ", "Now Calling Acorn Banner = ",
                      "Failed to load all Acorn Banners."))
      RequestBannerAd(AdType, adPosition);
  };
  raw->OnAdImpressionRecorded = [this, guard, c] {
    if (guard()) PrintStatus("Acorn Banner ad " + c() + " recorded an impression.");
  };
  raw->OnAdClicked = [this, guard, c] {
    if (!guard()) return;
    AdEvent(kClicked, kBannerType, "Banner");
    PrintStatus("Acorn Banner ad " + c() + " recorded a click.");
  };
  raw->OnAdFullScreenContentOpened = [this, guard, c] {
    if (guard()) PrintStatus("Acorn Banner ad " + c() + " opening.");
  };
  raw->OnAdFullScreenContentClosed = [this, guard, c] {
    if (guard()) PrintStatus("Acorn Banner ad " + c() + " closed.");
  };
  // bannerId is captured by value, so impressions are filed under the unit this view was created
  // with even if currentBanner has moved since.
  raw->OnAdPaid = [this, guard, bannerId](const sdk::AcornAdValue& v) {
    if (!guard()) return;
    AdEvent(kShow, kBannerType, "Banner");
    AdEvent(kRewardReceived, kBannerType, "Banner");
    ReportPaid("Banner ad received a paid event.", v);
    ReportAttribution(v);
    SubscribeImpressions(bannerId, bannerView);
  };

  sdk::AcornAdRequest request = CreateAdRequest();
  // The collapsible extra is sent only when the remote switch is on and the banner sits at the top
  // or bottom; in other positions the request goes out without it.
  const bool collapsible = RemoteValues::Instance && RemoteValues::Instance->Collapsible_Banner;
  if (collapsible && adPosition == sdk::AcornAdPosition::Top) request.Extras["collapsible"] = "top";
  else if (collapsible && adPosition == sdk::AcornAdPosition::Bottom) request.Extras["collapsible"] = "bottom";
  raw->LoadAd(request);
}

void AcornAdsController::DestroyBannerAd() {
  if (!bannerView) return;
  bannerView->Destroy();
  bannerView.reset();
}

// Follows the same path as RequestBannerAd, with its own view, id list and cursor. The size is
// fixed to the medium rectangle and the request never carries the collapsible extra.
void AcornAdsController::RequestSquareBannerAd(sdk::AcornAdPosition SquareBannerPos) {
  if (AdsPurchased()) {
    PrintStatus("Square Banner Not Shown. Because You have Purchased Square Banner Ads.");
    return PlacementDecisions::DecideCurrent(AdOutcome::AdsRemoved, kSdkName);
  }
  PlacementDecisions::DecideCurrent(AdOutcome::Shown, kSdkName);
  PrintStatus("Requesting Acorn Square Banner ad " + std::to_string(currentSquareBanner));
  // The network has no square-banner test unit: its banner test unit serves both.
  const std::string squareBannerId =
      TestMode() ? sdk::AcornAds::kTestBannerUnit : Entry(Acorn_SquareBanner_Ids, currentSquareBanner);
  DestroySquareBannerAd();
  SquarebannerView = sdk::AcornBannerView::Create(squareBannerId, sdk::AcornAdSize::MediumRectangle(), SquareBannerPos);
  sdk::AcornBannerView* raw = SquarebannerView.get();
  std::weak_ptr<bool> alive = alive_;
  auto guard = [alive] { return !alive.expired(); };
  const auto c = [this] { return std::to_string(currentSquareBanner); };
  raw->OnBannerAdLoaded = [this, guard, c] {
    if (!guard()) return;
    AdEvent(kLoaded, kBannerType, "SquareBanner");
    PrintStatus("Acorn Square Banner ad " + c() + " loaded.");
  };
  // Advances currentSquareBanner alone, so a failing square banner does not use up ids of the
  // normal banner.
  raw->OnBannerAdLoadFailed = [this, guard, c, SquareBannerPos](const sdk::AcornAdError& e) {
    if (!guard()) return;
    AdEvent(kFailedShow, kBannerType, "SquareBanner");
    PrintStatus("Acorn Square Banner ad " + c() + " failed to load with error: " + e.GetMessage());
    if (AdvanceCursor(Acorn_SquareBanner_Ids, currentSquareBanner, "Failed To load Acorn Square Banner = ",
                      "Now Calling Acorn Square Banner = ", "Failed to load all Acorn Square Banner."))
      RequestSquareBannerAd(SquareBannerPos);
  };
  raw->OnAdImpressionRecorded = [this, guard, c] {
    if (guard()) PrintStatus("Acorn Square Banner ad " + c() + " recorded an impression.");
  };
  raw->OnAdClicked = [this, guard, c] {
    if (!guard()) return;
    AdEvent(kClicked, kBannerType, "SquareBanner");
    PrintStatus("Acorn Square Banner ad " + c() + " recorded a click.");
  };
  raw->OnAdFullScreenContentOpened = [this, guard, c] {
    if (guard()) PrintStatus("Acorn Square Banner ad " + c() + " opening.");
  };
  raw->OnAdFullScreenContentClosed = [this, guard, c] {
    if (guard()) PrintStatus("Acorn Square Banner ad " + c() + " closed.");
  };
  raw->OnAdPaid = [this, guard, squareBannerId](const sdk::AcornAdValue& v) {
    if (!guard()) return;
    AdEvent(kShow, kBannerType, "SquareBanner");
    AdEvent(kRewardReceived, kBannerType, "SquareBanner");
    ReportPaid("Square Banner ad received a paid event.", v);
    ReportAttribution(v);
    SubscribeImpressions(squareBannerId, SquarebannerView);
  };
  raw->LoadAd(CreateAdRequest());
}

void AcornAdsController::DestroySquareBannerAd() {
  if (!SquarebannerView) return;
  SquarebannerView->Destroy();
  SquarebannerView.reset();
}

// ---------------------------------------------------------------- interstitial

void AcornAdsController::RequestAndLoadInterstitialAd() {
  // Loads the unit at the cursor, or the test unit in test mode. Test mode does not stop the
  // cursor: with three configured ids, failures from cursor 0 lead to at most three tries of the
  // same test unit.
  PrintStatus("Requesting Acorn Interstitial ad = " + std::to_string(currentInterstitialId));
  const std::string unit =
      TestMode() ? sdk::AcornAds::kTestInterstitialUnit : Entry(Acorn_Interstitial_Id, currentInterstitialId);
  // Any ad still held is dropped before loading. Until OnInterstitialLoaded stores a new one,
  // ShowInterstitialAd finds no ad and takes its NoFill branch.
  if (interstitialAd) {
    interstitialAd->Destroy();
    interstitialAd.reset();
  }
  std::weak_ptr<bool> alive = alive_;
  sdk::AcornInterstitialAd::Load(unit, CreateAdRequest(),
                                 [this, alive, unit](const std::shared_ptr<sdk::AcornInterstitialAd>& ad,
                                                     const std::optional<sdk::AcornAdError>& error) {
                                   if (!alive.expired()) OnInterstitialLoaded(unit, ad, error);
                                 });
}

// Either continues down the id list after a failure or stores the ad and attaches its handlers.
// interstitialId is the unit that was requested, passed along so that paid events name it even
// after the cursor moves.
void AcornAdsController::OnInterstitialLoaded(const std::string& interstitialId,
                                              const std::shared_ptr<sdk::AcornInterstitialAd>& ad,
                                              const std::optional<sdk::AcornAdError>& error) {
  const auto c = [this] { return std::to_string(currentInterstitialId); };
  if (error || !ad) {
    // A result with neither ad nor error counts as a failed load: the missing ad is never used.
    PrintStatus("Acorn Interstitial ad " + c() +
                (error ? " failed to load with error: " + error->GetMessage() : std::string(" failed to load")));
    AdEvent(kFailedShow, kInterstitialType, "Interstitial");
    if (CallAd) CallAd = false;
    if (AdvanceCursor(Acorn_Interstitial_Id, currentInterstitialId, "Failed To load Acorn Interstitial = ",
                      "Now Calling Acorn Interstitial = ", "Failed to load all Acorn Interstitials."))
      RequestAndLoadInterstitialAd();
    return;
  }
  PrintStatus("Acorn Interstitial ad " + c() + " loaded.");
  AdEvent(kLoaded, kInterstitialType, "Interstitial");
  interstitialAd = ad;
  sdk::AcornInterstitialAd* raw = ad.get();  // handlers live in the ad; capturing it strongly would keep it forever
  std::weak_ptr<bool> alive = alive_;
  auto guard = [alive] { return !alive.expired(); };
  raw->OnAdFullScreenContentOpened = [this, guard, c] {
    if (!guard()) return;
    AdEvent(kClicked, kInterstitialType, "Interstitial");
    PrintStatus("Acorn Interstitial ad " + c() + " opening.");
    ShowingAd = true;
  };
  raw->OnAdFullScreenContentClosed = [this, guard, c] {
    if (!guard()) return;
    PrintStatus("Acorn Interstitial ad " + c() + " closed.");
    CallAd = false;
    // Both the ad handler and its panel may be missing, so each is tested before the break panel
    // is hidden.
    if (InterstitialAdHandler* h = InterstitialAdHandler::Instance.get())
      if (engine::Object* panel = h->InterBreakPanel.get()) panel->SetActive(false);
    // An interstitial is replaced as soon as it closes, which keeps one loading for the next
    // placement. ShowingAd is lowered by the delayed call after it, not here.
    RequestAndLoadInterstitialAd();
    ShowingAdStatus();
  };
  raw->OnAdImpressionRecorded = [this, guard, c] {
    if (guard()) PrintStatus("Acorn Interstitial ad " + c() + " recorded an impression.");
  };
  raw->OnAdClicked = [this, guard, c] {
    if (!guard()) return;
    AdEvent(kClicked, kInterstitialType, "Interstitial");
    PrintStatus("Acorn Interstitial ad " + c() + " recorded a click.");
  };
  raw->OnAdFullScreenContentFailed = [this, guard](const sdk::AcornAdError& e) {
    if (guard()) PrintStatus("Interstitial ad failed to show with error: " + e.GetMessage());
  };
  raw->OnAdPaid = [this, guard, interstitialId](const sdk::AcornAdValue& v) {
    if (!guard()) return;
    ReportPaid("Interstitial ad received a paid event.", v);
    ReportAttribution(v);
    SubscribeImpressions(interstitialId, interstitialAd);
  };
}

// Decides whether an interstitial may appear now, and records the outcome for the current
// placement. Without RemoteValues it returns with no ad and no recorded outcome.
void AcornAdsController::ShowInterstitialAd() {
  RemoteValues* rv = RemoteValues::Instance.get();
  if (!rv) return;
  const bool delayTimer = rv->LoadRemoteValues.DelayAds_Work.DelayTimer;
  // With the delay timer on, an ad passes only if its period has elapsed (ShowAdNow) or a direct
  // call was asked for. With the timer off, neither flag matters.
  if (delayTimer && !rv->ShowAdNow && !rv->Direct_Interstitial_Call)
    return PlacementDecisions::DecideCurrent(AdOutcome::DelayAdTimer, kSdkName);
  if (rv->AdsPurchased) PlacementDecisions::DecideCurrent(AdOutcome::AdsRemoved, kSdkName);
  if (!rv->AdsPurchased) {
    if (interstitialAd && interstitialAd->CanShowAd()) {
      AdEvent(kShow, kInterstitialType, "Interstitial");
      // The recorded unit comes from the ad itself, so it stays right even if the cursor or test
      // mode changed after loading.
      PlacementDecisions::DecideCurrent(AdOutcome::Shown, kSdkName, interstitialAd->unitId());
      interstitialAd->Show();
      ShowingAd = true;
      CallAd = true;
    } else {
      PlacementDecisions::DecideCurrent(AdOutcome::NoFill, kSdkName);
      ToastMessage::ShowMessage("No Ad Availble!");
      PrintStatus("Acorn Interstitial ad is not ready yet.");
      ShowingAd = true;
      CallAd = false;
      RequestAndLoadInterstitialAd();
    }
  }
  // Runs after every outcome that got past the timer test, including NoFill and AdsRemoved. An ad
  // let through by Direct_Interstitial_Call alone does not enter here and leaves the pacing timer
  // as it was.
  if (delayTimer && rv->ShowAdNow) {
    // Starts the next pacing period.
    rv->ShowAdNow = false;
    rv->currentTimeDelayAdTimer = 0;
    rv->Direct_Interstitial_Call = false;
  }
}

void AcornAdsController::DestroyInterstitialAd() {
  if (!interstitialAd) return;
  interstitialAd->Destroy();
  interstitialAd.reset();
}

// ---------------------------------------------------------------- rewarded

void AcornAdsController::RequestAndLoadRewardedAd() {
  PrintStatus("Requesting Acorn Rewarded ad " + std::to_string(currentRewardedId));
  const std::string unit = TestMode() ? sdk::AcornAds::kTestRewardedUnit : Entry(Acorn_Rewarded_Id, currentRewardedId);
  std::weak_ptr<bool> alive = alive_;
  sdk::AcornRewardedAd::Load(unit, CreateAdRequest(),
                             [this, alive, unit](const std::shared_ptr<sdk::AcornRewardedAd>& ad,
                                                 const std::optional<sdk::AcornAdError>& error) {
                               if (!alive.expired()) OnRewardedLoaded(unit, ad, error);
                             });
}

// Same shape as the interstitial result: a failure walks the id list, a success stores the ad and
// attaches handlers. rewardedId keeps paid events tied to the unit that was requested.
void AcornAdsController::OnRewardedLoaded(const std::string& rewardedId,
                                          const std::shared_ptr<sdk::AcornRewardedAd>& ad,
                                          const std::optional<sdk::AcornAdError>& error) {
  const auto c = [this] { return std::to_string(currentRewardedId); };
  if (error || !ad) {
    AdEvent(kFailedShow, kRewardedType, "Rewarded");
    PrintStatus("Acorn Rewarded ad " + c() +
                (error ? " failed to load with error: " + error->GetMessage() : std::string(" failed to load")));
    // ShowRewardedAd raises ShowingAd when it finds no ad and requests one; a failed load lowers
    // the flag again after the one-second delay.
    ShowingAdStatus();
    if (AdvanceCursor(Acorn_Rewarded_Id, currentRewardedId, "Failed To load Acorn Rewarded = ",
                      "Now Calling Acorn Rewarded = ", "Failed to load all Acorn Rewarded."))
      RequestAndLoadRewardedAd();
    return;
  }
  AdEvent(kLoaded, kRewardedType, "Rewarded");
  PrintStatus("Acorn Reward ad " + c() + " loaded.");
  rewardedAd = ad;
  sdk::AcornRewardedAd* raw = ad.get();
  std::weak_ptr<bool> alive = alive_;
  auto guard = [alive] { return !alive.expired(); };
  auto opened = [this, guard] {
    if (!guard()) return;
    AdEvent(kClicked, kRewardedType, "Rewarded");
    PrintStatus("Acorn Reward ad opening.");
    ShowingAd = true;
  };
  raw->OnAdFullScreenContentOpened = opened;
  raw->OnAdClicked = opened;
  raw->OnAdFullScreenContentClosed = [this, guard, c] {
    if (!guard()) return;
    PrintStatus("Acorn Reward ad " + c() + " closed.");
    RequestAndLoadRewardedAd();
    ShowingAdStatus();
  };
  raw->OnAdImpressionRecorded = [this, guard, c] {
    if (guard()) PrintStatus("Acorn Reward ad " + c() + " recorded an impression.");
  };
  raw->OnAdFullScreenContentFailed = [this, guard](const sdk::AcornAdError& e) {
    if (guard()) PrintStatus("Rewarded ad failed to show with error: " + e.GetMessage());
  };
  raw->OnAdPaid = [this, guard, rewardedId](const sdk::AcornAdValue& v) {
    if (!guard()) return;
    ReportPaid("Rewarded ad received a paid event.", v);
    // An empty callback is skipped, so ShowRewardedAd may be called with none. Each stored
    // callback runs at most once, because the member is emptied first.
    if (RewardedCallBack) {
      // Cleared before it runs so an action that shows another rewarded ad keeps its new one.
      auto action = std::move(RewardedCallBack);
      RewardedCallBack = nullptr;
      action();
    }
    ReportAttribution(v);
    SubscribeImpressions(rewardedId, rewardedAd);
  };
}

// Stores the callback, replacing any earlier one, then shows the loaded ad or requests one. The
// callback is run by the ad's OnAdPaid handler; the function passed to Show only logs the earned
// amount.
void AcornAdsController::ShowRewardedAd(std::function<void()> RewardCallback) {
  RewardedCallBack = std::move(RewardCallback);
  if (rewardedAd) {
    AdEvent(kShow, kRewardedType, "Rewarded");
    PlacementDecisions::DecideCurrent(AdOutcome::Shown, kSdkName, rewardedAd->unitId());
    ShowingAd = true;
    std::weak_ptr<bool> alive = alive_;
    rewardedAd->Show([this, alive](const sdk::AcornReward& reward) {
      if (alive.expired()) return;
      std::ostringstream amount;
      amount << reward.Amount;
      PrintStatus("Acorn User earned Reward ad " + std::to_string(currentRewardedId) + " reward: " + amount.str());
    });
  } else {
    PrintStatus("Rewarded ad is not ready yet.");
    PlacementDecisions::DecideCurrent(AdOutcome::NoFill, kSdkName);
    ToastMessage::ShowMessage("No Ad Availble!");
    ShowingAd = true;
    RequestAndLoadRewardedAd();
  }
}

// ---------------------------------------------------------------- app-open

bool AcornAdsController::IsAppOpenAdAvailable() const {
  // An app-open ad must be loaded, showable, not already on screen and younger than its timeout.
  // The comparison is strict, so an ad is unavailable from the exact moment of appOpenExpireTime.
  return !isShowingAppOpenAd && appOpenAd && appOpenAd->CanShowAd() && localClock() < appOpenExpireTime;
}

void AcornAdsController::DestroyAppOpenAd() {
  if (!appOpenAd) return;
  appOpenAd->Destroy();
  appOpenAd.reset();
}

void AcornAdsController::RequestAndLoadAppOpenAd() {
  PrintStatus("Requesting Acorn App Open ad " + std::to_string(currentAppOpenId));
  // Drops the held ad first, so an expired or used ad cannot be offered while its replacement
  // loads.
  DestroyAppOpenAd();
  const std::string unit = TestMode() ? sdk::AcornAds::kTestAppOpenUnit : Entry(Acorn_AppOpen_Id, currentAppOpenId);
  std::weak_ptr<bool> alive = alive_;
  sdk::AcornAppOpenAd::Load(
      unit, sdk::AcornAds::ScreenOrientation(), CreateAdRequest(),
      [this, alive](const std::shared_ptr<sdk::AcornAppOpenAd>& ad, const std::optional<sdk::AcornAdError>& error) {
        if (!alive.expired()) OnAppOpenLoaded(ad, error);
      });
}

// Tries the next app-open id after a failed load or a failed presentation. The flags are cleared
// only when there is a next id; at the end of the list nothing changes and no request is made.
void AcornAdsController::AppOpenWaterfall() {
  if (AdvanceCursor(Acorn_AppOpen_Id, currentAppOpenId, "Failed To load Acorn Appopen = ",
                    "Now loading Acorn Appopen = ", "Failed to load all Acorn Appopen.")) {
    isShowingAppOpenAd = false;
    RequestAndLoadAppOpenAd();
    ShowingAd = false;
  }
}

void AcornAdsController::OnAppOpenLoaded(const std::shared_ptr<sdk::AcornAppOpenAd>& ad,
                                         const std::optional<sdk::AcornAdError>& error) {
  const auto c = [this] { return std::to_string(currentAppOpenId); };
  if (error) {
    PrintStatus("Acorn App open ad " + c() + " failed to load with error: " + error->GetMessage());
    AppOpenWaterfall();
    return;
  }
  if (!ad) {
    PrintStatus("Acorn App open ad " + c() + " failed to load.");
    return;
  }
  PrintStatus("Acorn App Open ad loaded. Please background the app and return.");
  appOpenAd = ad;
  // The expiry is counted from the moment the ad arrives, on the same clock that
  // IsAppOpenAdAvailable reads. Both must keep using localClock, or the comparison loses its
  // meaning.
  appOpenExpireTime = localClock() + APPOPEN_TIMEOUT;
  sdk::AcornAppOpenAd* raw = ad.get();
  std::weak_ptr<bool> alive = alive_;
  auto guard = [alive] { return !alive.expired(); };
  raw->OnAdFullScreenContentOpened = [this, guard, c] {
    if (!guard()) return;
    PrintStatus("Acorn App Open ad " + c() + " opened.");
    ShowingAd = true;
  };
  // Unlike the interstitial and rewarded formats, closing an app-open ad lowers ShowingAd at once,
  // without the one-second delay.
  raw->OnAdFullScreenContentClosed = [this, guard, c] {
    if (!guard()) return;
    PrintStatus("Acorn App Open ad " + c() + "  Closed.");
    isShowingAppOpenAd = false;
    RequestAndLoadAppOpenAd();
    ShowingAd = false;
  };
  raw->OnAdImpressionRecorded = [this, guard, c] {
    if (guard()) PrintStatus("Acorn App Open ad " + c() + "  recorded an impression.");
  };
  raw->OnAdClicked = [this, guard] {
    if (guard()) PrintStatus("App open ad recorded a click.");
  };
  raw->OnAdFullScreenContentFailed = [this, guard, c](const sdk::AcornAdError& e) {
    if (!guard()) return;
    PrintStatus("Acorn App Open ad " + c() + "  failed to present with error: " + e.GetMessage());
    // Cleared here as well as in AppOpenWaterfall, because the waterfall leaves it alone once the
    // ids are exhausted, and a raised flag would make IsAppOpenAdAvailable false.
    isShowingAppOpenAd = false;
    // The ad that failed to present is dropped before the waterfall, which may end without making
    // a request that would replace it.
    DestroyAppOpenAd();
    AppOpenWaterfall();
  };
  raw->OnAdPaid = [this, guard](const sdk::AcornAdValue& v) {
    if (!guard()) return;
    ReportPaid("App open ad received a paid event.", v);
    ReportAttribution(v);
  };
}

// Shows the app-open ad if one is available and no other ad is up; otherwise records why and
// requests a fresh one. If both conditions fail, AnotherAdUp is the recorded outcome.
void AcornAdsController::ShowAppOpenAd() {
  const bool available = IsAppOpenAdAvailable();
  if (!available || ShowingAd) {
    PlacementDecisions::DecideCurrent(ShowingAd ? AdOutcome::AnotherAdUp : AdOutcome::NoFill, kSdkName);
    engine::Log::Info(std::string("The Varible !IsAppOpenAdAvailable value is =") + TrueFalse(!available));
    engine::Log::Info(std::string("The Varible ShowingAd value is =") + TrueFalse(ShowingAd));
    engine::Log::Info("Showing Ad Thats Why No Acorn App Open Shown");
    isShowingAppOpenAd = false;
    ShowingAd = false;
    RequestAndLoadAppOpenAd();
    return;
  }
  // Raised before Show, so IsAppOpenAdAvailable already answers false while the ad is coming up.
  // The closed and failed handlers lower it again.
  isShowingAppOpenAd = true;
  PlacementDecisions::DecideCurrent(AdOutcome::Shown, kSdkName, appOpenAd->unitId());
  appOpenAd->Show();
}

// Registers fields and operations under text names that the C++ compiler does not check against
// the members. ShowingAdStatus also refers to "OffAdNow" by text, so a rename has to change these
// strings together. The operations listed take no arguments and return nothing.
void AcornAdsController::Describe(engine::TypeBuilder<AcornAdsController>& t) {
  t.Field("Acorn_App_Id", &AcornAdsController::Acorn_App_Id)
      .Field("Acorn_Banner_Ids", &AcornAdsController::Acorn_Banner_Ids)
      .Field("currentBanner", &AcornAdsController::currentBanner)
      .Field("Acorn_SquareBanner_Ids", &AcornAdsController::Acorn_SquareBanner_Ids)
      .Field("currentSquareBanner", &AcornAdsController::currentSquareBanner)
      .Field("Acorn_Interstitial_Id", &AcornAdsController::Acorn_Interstitial_Id)
      .Field("currentInterstitialId", &AcornAdsController::currentInterstitialId)
      .Field("Acorn_Rewarded_Id", &AcornAdsController::Acorn_Rewarded_Id)
      .Field("currentRewardedId", &AcornAdsController::currentRewardedId)
      .Field("Acorn_AppOpen_Id", &AcornAdsController::Acorn_AppOpen_Id)
      .Field("currentAppOpenId", &AcornAdsController::currentAppOpenId)
      .Field("isShowingAppOpenAd", &AcornAdsController::isShowingAppOpenAd)
      .Field("ShowingAd", &AcornAdsController::ShowingAd)
      .Field("CallAd", &AcornAdsController::CallAd)
      .Operation("OffAdNow", &AcornAdsController::OffAdNow)
      .Operation("ShowingAdStatus", &AcornAdsController::ShowingAdStatus)
      .Operation("DestroyBannerAd", &AcornAdsController::DestroyBannerAd)
      .Operation("DestroySquareBannerAd", &AcornAdsController::DestroySquareBannerAd)
      .Operation("RequestAndLoadInterstitialAd", &AcornAdsController::RequestAndLoadInterstitialAd)
      .Operation("ShowInterstitialAd", &AcornAdsController::ShowInterstitialAd)
      .Operation("RequestAndLoadRewardedAd", &AcornAdsController::RequestAndLoadRewardedAd)
      .Operation("RequestAndLoadAppOpenAd", &AcornAdsController::RequestAndLoadAppOpenAd)
      .Operation("ShowAppOpenAd", &AcornAdsController::ShowAppOpenAd);
}

RG_COMPONENT(AcornAdsController)
