/*
 * Drives four ad formats of one SDK through a chain of callbacks: Start subscribes and
 * initialises, the SDK's ready event schedules the delayed set-up, and the Initialize methods
 * attach the handlers. For the interstitial and rewarded formats the handlers form a loop: a
 * failed load schedules a retry, while a closed ad or a failed display loads the next one at once.
 * The full-screen show methods either show a ready ad or pass the request to AcornAdsController,
 * and outcomes go to PlacementDecisions. Other controllers are looked up at the moment of use and
 * may be null.
 */
#include "ads/OakMediationController.h"

#include <algorithm>
#include <cmath>

#include "ads/AcornAdsController.h"
#include "ads/InterstitialAdHandler.h"
#include "ads/PlacementDecisions.h"
#include "ads/RemoteValues.h"
#include "analytics/AttributionHandler.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/sdk/EventAnalyticsService.h"
#include "platform/sdk/OakSdk.h"

#ifndef RG_OAK_SDK_KEY
#error "RG_OAK_SDK_KEY is a build setting (src/CMakeLists.txt)"
#endif

namespace {

// The enum is an alias of the SDK's own, so the number passes through unchanged.
sdk::OakAdPosition ToSdk(OakMediationController::MRECBannerPosition p) { return sdk::OakAdPosition(int(p)); }

AcornAdsController* Acorn() { return AcornAdsController::Instance.get(); }

// Does nothing when no handler is published or its panel reference is empty, so the ad events can
// call it without checking first.
void HideLoadingPanel() {
  if (InterstitialAdHandler* h = InterstitialAdHandler::Instance.get())
    if (engine::Object* panel = h->InterBreakPanel.get()) panel->SetActive(false);
}

}  // namespace

const char* OakMediationController::DefaultSdkKey() { return RG_OAK_SDK_KEY; }
const char* OakMediationController::DefaultBannerUnit() { return RG_OAK_BANNER_UNIT; }
const char* OakMediationController::DefaultInterstitialUnit() { return RG_OAK_INTERSTITIAL_UNIT; }
const char* OakMediationController::DefaultRewardedUnit() { return RG_OAK_REWARDED_UNIT; }
const char* OakMediationController::DefaultMRecUnit() { return RG_OAK_MREC_UNIT; }

// Clamping keeps the exponent in 0 to 6: attempt 1 gives 2 s, 3 gives 8 s, and both 6 and 9 give
// 64 s. The upper bound stops a long offline spell from pushing the next retry out of reach.
float OakMediationController::RetryDelay(int attempt) { return std::pow(2.0f, float(std::clamp(attempt, 0, 6))); }

// Reads the stored value on each call instead of caching it, so a change applies from the next
// request on. Every non-zero value counts as removed.
bool OakMediationController::AdsRemovedStored() { return engine().prefs().GetInt("RemoveAds") != 0; }

void OakMediationController::OnDestroy() { *alive_ = false; }

// ---------------------------------------------------------------- start-up

void OakMediationController::Start() {
  // A second Start would subscribe again and initialise the SDK twice.
  if (started_) return;
  started_ = true;
  sdk::OakSdk& oak = sdk::OakSdk::Get();
  // The lambdas capture a weak_ptr, which does not keep the flag alive: it expires when the
  // controller and its alive_ member are destroyed. They must test it before touching this, which
  // would dangle by then. The same pattern guards the ad events below.
  std::weak_ptr<bool> alive = alive_;
  // Subscribed before InitializeSdk, so the ready report cannot come before its handler.
  oak.OnSdkInitializedEvent.Add([this, alive](const sdk::OakSdkConfiguration&) {
    if (!alive.expired()) OnSdkInitialized();
  });
  oak.SetSdkKey(OakSdkKey);
  oak.InitializeSdk();
}

void OakMediationController::OnSdkInitialized() {
  engine::Log::Info("OAK SDK Initialized");
  // Consent is always given here, whatever the consent form decided.
  sdk::OakSdk::Get().SetHasUserConsent(true);
  // The text must match the operation name registered in Describe; renaming the method means
  // changing both.
  Invoke("CallOakAfterDelay", 2.0f);
}

void OakMediationController::CallOakAfterDelay() {
  // With ads removed, the banner, interstitial and square banner are neither created nor loaded.
  // Rewarded ads are set up either way, since the player asks for them.
  if (!AdsRemovedStored()) {
    InitializeBannerAds();
    InitializeInterstitialAds();
    InitializeMRecAds();
  }
  InitializeRewardedAds();
}

void OakMediationController::RetryAfterFailure(int& attempt, const char* text, const sdk::OakErrorInfo& error,
                                               const char* operation) {
  // Counts first, so the first failure waits RetryDelay(1) = 2 s and the second 4 s. The counter
  // is the caller's own field, passed by reference, which keeps interstitial and rewarded
  // back-offs independent. Only that format's loaded event sets it back to 0.
  ++attempt;
  const float delay = RetryDelay(attempt);
  engine::Log::Info(text + std::string(error.Name()));
  Invoke(operation, delay);
}

void OakMediationController::ReportRevenue(const sdk::AdInfo& info) {
  // Passed on as the SDK gives it, with no conversion, under the fixed currency "USD" below.
  const double revenue = info.Revenue;
  const std::vector<sdk::EventParameter> parameters{{"ad_platform", std::string("OakMediation")},
                                                    {"ad_source", info.NetworkName},
                                                    {"ad_unit_name", info.AdUnitIdentifier},
                                                    {"ad_format", info.AdFormat},
                                                    {"value", revenue},
                                                    {"currency", std::string("USD")}};
  // One parameter list goes out under two event names, so a field added above reaches both.
  sdk::EventAnalyticsService::Get().LogEvent("ad_impression", parameters);
  sdk::EventAnalyticsService::Get().LogEvent("paid_ad_impression", parameters);
  // The attribution report is skipped when no handler is published; the analytics events above
  // have gone out by then.
  if (AttributionHandler* a = AttributionHandler::Instance.get()) a->SendOakRevEvent(info.AdUnitIdentifier, info);
}

// ---------------------------------------------------------------- banner and square banner

void OakMediationController::InitializeBannerAds() {
  sdk::OakSdk& oak = sdk::OakSdk::Get();
  std::weak_ptr<bool> alive = alive_;
  // The position here is only a starting point, because Show_OAK_Banner moves the banner on each
  // call.
  oak.CreateBanner(BannerAdUnitId, sdk::OakAdPosition::BottomCenter);
  oak.Banner.OnAdLoadedEvent.Add([this, alive](const std::string&, const sdk::AdInfo&) {
    if (alive.expired()) return;
    engine::Log::Info("OAK Banner ad loaded");
    BannerLoaded = true;
  });
  // Unlike the full-screen formats, a failed banner load only clears the flag; no retry is
  // scheduled from here.
  oak.Banner.OnAdLoadFailedEvent.Add([this, alive](const std::string&, const sdk::OakErrorInfo& e) {
    if (alive.expired()) return;
    engine::Log::Info(std::string("OAK Banner ad failed to load with error code: ") + e.Name());
    BannerLoaded = false;
  });
  oak.Banner.OnAdClickedEvent.Add([alive](const std::string&, const sdk::AdInfo&) {
    if (!alive.expired()) engine::Log::Info("OAK Banner ad clicked");
  });
  oak.Banner.OnAdRevenuePaidEvent.Add([this, alive](const std::string&, const sdk::AdInfo& info) {
    if (alive.expired()) return;
    engine::Log::Info("OAK Banner ad revenue paid");
    ReportRevenue(info);
  });
}

void OakMediationController::Show_OAK_Banner(MRECBannerPosition position) {
  // The refusal is recorded before returning, so the placement's decision closes with a reason.
  if (AdsRemovedStored()) return PlacementDecisions::DecideCurrent(AdOutcome::AdsRemoved, kNetwork);
  PlacementDecisions::DecideCurrent(AdOutcome::Shown, kNetwork, BannerAdUnitId);
  sdk::OakSdk& oak = sdk::OakSdk::Get();
  // Moved before it is shown, so the banner does not appear at its previous place first.
  oak.UpdateBannerPosition(BannerAdUnitId, ToSdk(position));
  // Centred banners at an edge span the screen; the parameter stays set for later positions.
  if (position == MRECBannerPosition::BottomCenter || position == MRECBannerPosition::TopCenter)
    oak.SetBannerExtraParameter(BannerAdUnitId, "adaptive_banner", "true");
  oak.ShowBanner(BannerAdUnitId);
}

void OakMediationController::Hide_OAK_Banner() {
  if (!AdsRemovedStored()) sdk::OakSdk::Get().HideBanner(BannerAdUnitId);
}

void OakMediationController::InitializeMRecAds() {
  const int p = int(MREC_Banner_Pos);
  // The scene field can hold a number outside the enum. 0 to 8 are kept, while 12 or -1 falls back
  // to CenterLeft before the value reaches the SDK.
  const MRECBannerPosition position = p >= 0 && p <= 8 ? MREC_Banner_Pos : MRECBannerPosition::CenterLeft;
  sdk::OakSdk& oak = sdk::OakSdk::Get();
  std::weak_ptr<bool> alive = alive_;
  oak.CreateMRec(MRecAdUnitId, ToSdk(position));
  oak.MRec.OnAdLoadedEvent.Add([alive](const std::string&, const sdk::AdInfo&) {
    if (!alive.expired()) engine::Log::Info("OAK MRec ad loaded");
  });
  oak.MRec.OnAdLoadFailedEvent.Add([alive](const std::string&, const sdk::OakErrorInfo& e) {
    if (!alive.expired()) engine::Log::Info(std::string("OAK MRec ad failed to load with error code: ") + e.Name());
  });
  oak.MRec.OnAdClickedEvent.Add([alive](const std::string&, const sdk::AdInfo&) {
    if (!alive.expired()) engine::Log::Info("OAK MRec ad clicked");
  });
  // Revenue is the one square-banner event that needs the controller itself; the others capture
  // just the weak_ptr and log.
  oak.MRec.OnAdRevenuePaidEvent.Add([this, alive](const std::string&, const sdk::AdInfo& info) {
    if (alive.expired()) return;
    engine::Log::Info("OAK MRec ad revenue paid");
    ReportRevenue(info);
  });
}

void OakMediationController::ShowOakSqaureBanner(MRECBannerPosition position) {
  if (AdsRemovedStored()) return PlacementDecisions::DecideCurrent(AdOutcome::AdsRemoved, kNetwork);
  // A medium rectangle shows once loaded; one still waiting out its retry is a back-off.
  PlacementDecisions::DecideCurrent(AdOutcome::Shown, kNetwork, MRecAdUnitId);
  sdk::OakSdk& oak = sdk::OakSdk::Get();
  // The creation position from the scene gives way to the caller's position on each show.
  oak.UpdateMRecPosition(MRecAdUnitId, ToSdk(position));
  oak.ShowMRec(MRecAdUnitId);
}

void OakMediationController::HideOakSqaureBanner() {
  if (!AdsRemovedStored()) sdk::OakSdk::Get().HideMRec(MRecAdUnitId);
}

// ---------------------------------------------------------------- interstitial

void OakMediationController::InitializeInterstitialAds() {
  sdk::OakAdEvents& events = sdk::OakSdk::Get().Interstitial;
  std::weak_ptr<bool> alive = alive_;
  events.OnAdLoadedEvent.Add([this, alive](const std::string&, const sdk::AdInfo&) {
    if (alive.expired()) return;
    engine::Log::Info("OAK Interstitial loaded");
    // Ends the back-off: a failure after this load waits 2 s again, however long the earlier run
    // of failures was.
    interstitialRetryAttempt = 0;
  });
  // The handler passes the operation's name rather than a function, because the retry goes through
  // Invoke.
  events.OnAdLoadFailedEvent.Add([this, alive](const std::string&, const sdk::OakErrorInfo& e) {
    if (!alive.expired())
      RetryAfterFailure(interstitialRetryAttempt, "OAK Interstitial failed to load with error code: ", e,
                        "LoadInterstitial");
  });
  events.OnAdDisplayFailedEvent.Add([this, alive](const std::string&, const sdk::OakErrorInfo& e, const sdk::AdInfo&) {
    if (alive.expired()) return;
    // The first network's flags are left as they are.
    engine::Log::Info(std::string("OAK Interstitial failed to display with error code: ") + e.Name());
    // A failed display loads again at once and leaves the retry count alone; back-off applies to
    // failed loads only.
    LoadInterstitial();
  });
  // Closing the ad is where the game takes over again: the loading panel comes down, the first
  // network's state is updated, and the next ad starts loading so that it can be ready for a later
  // request.
  events.OnAdHiddenEvent.Add([this, alive](const std::string&, const sdk::AdInfo&) {
    if (alive.expired()) return;
    engine::Log::Info("OAK Interstitial dismissed");
    HideLoadingPanel();
    if (AcornAdsController* a = Acorn()) {
      a->CallAd = false;
      a->ShowingAdStatus();
    }
    LoadInterstitial();
  });
  events.OnAdRevenuePaidEvent.Add([this, alive](const std::string&, const sdk::AdInfo& info) {
    if (alive.expired()) return;
    engine::Log::Info("OAK Interstitial revenue paid");
    HideLoadingPanel();
    ReportRevenue(info);
  });
  // Comes after the handlers are attached, so the first load's result reaches them.
  LoadInterstitial();
}

void OakMediationController::LoadInterstitial() { sdk::OakSdk::Get().LoadInterstitial(InterstitialAdUnitId); }

void OakMediationController::ShowInterstitial() {
  RemoteValues* rv = RemoteValues::Instance.get();
  // Without RemoteValues there is no pacing, and the request goes straight on.
  const bool delayTimer = rv && rv->LoadRemoteValues.DelayAds_Work.DelayTimer;
  // With the delay timer on, a request passes only if ShowAdNow or Direct_Interstitial_Call is
  // set. The refusal returns before the reset at the end, so the running count is left as it is.
  if (rv && delayTimer && !rv->ShowAdNow && !rv->Direct_Interstitial_Call)
    return PlacementDecisions::DecideCurrent(AdOutcome::DelayAdTimer, kNetwork);
  // Records the refusal but does not return, so the pacing reset at the end still runs when ads
  // are removed.
  if (AdsRemovedStored()) PlacementDecisions::DecideCurrent(AdOutcome::AdsRemoved, kNetwork);
  if (!AdsRemovedStored()) {
    sdk::OakSdk& oak = sdk::OakSdk::Get();
    if (oak.IsInterstitialReady(InterstitialAdUnitId)) {
      PlacementDecisions::DecideCurrent(AdOutcome::Shown, kNetwork, InterstitialAdUnitId);
      // Raised before the SDK call, so code that runs during the show already sees an ad as up.
      if (AcornAdsController* a = Acorn()) a->ShowingAd = true;
      oak.ShowInterstitial(InterstitialAdUnitId);
    } else {
      // A note, not a decision: the entry stays open so that the first network can close it with
      // its own outcome. It must come before the hand-over, because a closed decision takes no
      // more notes.
      PlacementDecisions::NoteCurrent(NotReady(interstitialRetryAttempt));
      // The first network shows its own interstitial or its not-ready toast; the retry
      // loop keeps this network's interstitial loading.
      if (AcornAdsController* a = Acorn()) a->ShowInterstitialAd();
      engine::Log::Info("OAK Interstitial Ad not ready");
    }
  }
  // Starts the next waiting period from 0 whichever branch ran above: shown, handed over or
  // refused for removed ads. For example, with the timer on and ShowAdNow set, the next ordinary
  // request is held back until ShowAdNow is set again.
  if (rv && delayTimer && rv->ShowAdNow) {
    rv->ShowAdNow = false;
    rv->currentTimeDelayAdTimer = 0;
    rv->Direct_Interstitial_Call = false;
  }
}

// ---------------------------------------------------------------- rewarded

void OakMediationController::InitializeRewardedAds() {
  sdk::OakAdEvents& events = sdk::OakSdk::Get().Rewarded;
  std::weak_ptr<bool> alive = alive_;
  events.OnAdLoadedEvent.Add([this, alive](const std::string&, const sdk::AdInfo&) {
    if (alive.expired()) return;
    engine::Log::Info("OAK Rewarded ad loaded");
    // Kept apart from the interstitial count, so trouble with one format does not slow the other.
    rewardedRetryAttempt = 0;
  });
  events.OnAdLoadFailedEvent.Add([this, alive](const std::string&, const sdk::OakErrorInfo& e) {
    if (!alive.expired())
      RetryAfterFailure(rewardedRetryAttempt, "OAK Rewarded ad failed to load with error code: ", e, "LoadRewardedAd");
  });
  events.OnAdDisplayFailedEvent.Add([this, alive](const std::string&, const sdk::OakErrorInfo& e, const sdk::AdInfo&) {
    if (alive.expired()) return;
    engine::Log::Info(std::string("OAK Rewarded ad failed to display with error code: ") + e.Name());
    // Loads a replacement straight away, outside the back-off count. The stored reward action is
    // not run here.
    LoadRewardedAd();
  });
  events.OnAdDisplayedEvent.Add([alive](const std::string&, const sdk::AdInfo&) {
    if (!alive.expired()) engine::Log::Info("OAK Rewarded ad displayed");
  });
  events.OnAdClickedEvent.Add([alive](const std::string&, const sdk::AdInfo&) {
    if (!alive.expired()) engine::Log::Info("OAK Rewarded ad clicked");
  });
  events.OnAdHiddenEvent.Add([this, alive](const std::string&, const sdk::AdInfo&) {
    if (alive.expired()) return;
    engine::Log::Info("OAK Rewarded ad dismissed");
    // Closing the ad does not grant anything; the reward has its own event below.
    if (AcornAdsController* a = Acorn()) a->ShowingAdStatus();
    LoadRewardedAd();
  });
  events.OnAdReceivedRewardEvent.Add([this, alive](const std::string&, const sdk::OakReward&, const sdk::AdInfo&) {
    if (alive.expired()) return;
    engine::Log::Info("OAK Rewarded ad received reward");
    // Empty when the request came without a callback, or when an earlier reward event has already
    // used it.
    if (RewardedCallBack) {
      // Cleared before it runs, so an action that asks for another rewarded ad keeps its new one.
      auto action = std::move(RewardedCallBack);
      RewardedCallBack = nullptr;
      action();
    }
  });
  events.OnAdRevenuePaidEvent.Add([this, alive](const std::string&, const sdk::AdInfo& info) {
    if (alive.expired()) return;
    engine::Log::Info("OAK Rewarded ad revenue paid");
    ReportRevenue(info);
  });
  LoadRewardedAd();
}

void OakMediationController::LoadRewardedAd() { sdk::OakSdk::Get().LoadRewardedAd(RewardedAdUnitId); }

void OakMediationController::ShowRewardedAd(std::function<void()> RewardCallback) {
  // The same action may reach both networks (the fallback below) and stays stored
  // here after the other one ran it: one shared guard makes it run at most once.
  std::function<void()> action;
  // Wrapped only when a callback was given. A wrapper around an empty one would itself count as
  // set, and would throw when the reward tried to call it.
  if (RewardCallback) {
    // Copies of the action share this one flag through the shared_ptr, so a run through either
    // network blocks the other. Each request gets a new flag and can be granted on its own.
    auto done = std::make_shared<bool>(false);
    action = [done, grant = std::move(RewardCallback)] {
      // The flag is set before grant runs, so a grant that leads back to this action returns here.
      if (*done) return;
      *done = true;
      grant();
    };
  }
  // Replaces the action of an earlier request, and an empty callback clears it. Stored before the
  // show, so a reward event finds the action of this request.
  RewardedCallBack = action;
  sdk::OakSdk& oak = sdk::OakSdk::Get();
  const bool ready = oak.IsRewardedAdReady(RewardedAdUnitId);
  AcornAdsController* acorn = Acorn();
  if (acorn) acorn->ShowingAd = true;
  if (ready) {
    PlacementDecisions::DecideCurrent(AdOutcome::Shown, kNetwork, RewardedAdUnitId);
    oak.ShowRewardedAd(RewardedAdUnitId);
  } else {
    PlacementDecisions::NoteCurrent(NotReady(rewardedRetryAttempt));
    // The first network receives the guarded action, not the raw callback, so a late reward from
    // this network cannot grant it twice.
    if (acorn) acorn->ShowRewardedAd(action);
    // Asks for a load now instead of waiting for a scheduled retry. The attempt count changes only
    // when a result comes back.
    LoadRewardedAd();
    engine::Log::Info("OAK Rewarded Ad not ready");
  }
}

// A count above 0 means no load has succeeded since the last failure. 1 gives "back-off after 1
// failed load", 3 gives "back-off after 3 failed loads", and 0 leaves the back-off part out.
std::string OakMediationController::NotReady(int retryAttempt) {
  if (retryAttempt > 0)
    return "OAK had no ad ready: back-off after " + std::to_string(retryAttempt) + " failed load" +
           (retryAttempt == 1 ? "" : "s");
  return "OAK had no ad ready";
}

void OakMediationController::Show_Oak_Debugger() { sdk::OakSdk::Get().ShowMediationDebugger(); }

// The operation names here include the three that Invoke is given as text: CallOakAfterDelay,
// LoadInterstitial and LoadRewardedAd.
void OakMediationController::Describe(engine::TypeBuilder<OakMediationController>& t) {
  // The SDK key is a build setting, not scene data: scene files and field dumps never carry it.
  t.Field("BannerAdUnitId", &OakMediationController::BannerAdUnitId)
      .Field("InterstitialAdUnitId", &OakMediationController::InterstitialAdUnitId)
      .Field("RewardedAdUnitId", &OakMediationController::RewardedAdUnitId)
      .Field("MRecAdUnitId", &OakMediationController::MRecAdUnitId)
      .Field("MREC_Banner_Pos", &OakMediationController::MREC_Banner_Pos)
      .Field("interstitialRetryAttempt", &OakMediationController::interstitialRetryAttempt)
      .Field("rewardedRetryAttempt", &OakMediationController::rewardedRetryAttempt)
      .Field("BannerLoaded", &OakMediationController::BannerLoaded)
      .Operation("CallOakAfterDelay", &OakMediationController::CallOakAfterDelay)
      .Operation("LoadInterstitial", &OakMediationController::LoadInterstitial)
      .Operation("LoadRewardedAd", &OakMediationController::LoadRewardedAd)
      .Operation("Show_Oak_Debugger", &OakMediationController::Show_Oak_Debugger);
}

RG_COMPONENT(OakMediationController)
