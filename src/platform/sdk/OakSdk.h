#pragma once
// The second ad network's SDK stand-in (network "OAK"): start-up with an SDK
// key, banners and medium rectangles placed at one of nine screen positions,
// and interstitial and rewarded ads loaded, ready-checked and shown. Its ads
// come from the same ad exchange (AdExchange) as the first network's and its
// full-screen ads show as test ads over the game (TestAdView).
//
// Events and threads. Every event is raised on the engine's main thread during
// a later frame, never inside the call that caused it: calls queue their events
// on the main-thread queue, and the exchange's answers arrive between frames.
//
// Banners and medium rectangles are created hidden; creating one starts its
// load. The SDK retries a failed load by itself: kViewRetrySeconds of real time
// after the failure it asks the exchange again for the same unit, and keeps doing
// so until a load fills or the view is destroyed (the caller never asks for a
// banner load; a patchy fill would otherwise leave the unit empty for the run).
// A loaded ad stays until the view is destroyed. Shown and hidden, they only
// change visibility; a shown one with a loaded ad is listed by VisibleBanners,
// which is what the game draws, and pays one impression per loaded ad when it
// first becomes visible.
//
// Full-screen ads: one held ad per unit. A load asks the exchange; a filled
// answer becomes the unit's held ad (ready). A show takes the held ad: it raises
// displayed, then for an interstitial the revenue at once; a rewarded ad counts
// down, then raises the revenue and the reward; closing raises hidden. A show
// without a ready ad, or while another full-screen ad is up, raises display
// failed and nothing else.
//
// The SDK key is never written anywhere: the trace carries its length and a
// short fingerprint (FNV-1a, 8 hex digits) only.
//
// Every call and event is written to the trace (SdkTrace) with network kNetwork.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/Services.h"
#include "platform/sdk/AdExchange.h"
#include "platform/sdk/AdRevenueInfo.h"
#include "platform/sdk/AdTypes.h"

namespace sdk {

// The nine positions of banners and medium rectangles, numbered as the network numbers them.
enum class OakAdPosition {
  TopLeft = 0,
  TopCenter = 1,
  TopRight = 2,
  Centered = 3,
  CenterLeft = 4,
  CenterRight = 5,
  BottomLeft = 6,
  BottomCenter = 7,
  BottomRight = 8,
};
const char* OakAdPositionName(OakAdPosition p);

// Why a load or a display failed; Name() is the code's name as the network writes it.
struct OakErrorInfo {
  AdErrorCode Code = AdErrorCode::InternalError;
  std::string Message;
  const char* Name() const { return AdErrorCodeName(Code); }
};

// What a rewarded ad grants.
struct OakReward {
  std::string Label = "coins";
  int Amount = 10;
};

// Reported when start-up has finished.
struct OakSdkConfiguration {
  bool IsSuccessfullyInitialized = false;
};

// A list of handlers of one event; handlers added while it is raised wait for the next raise.
template <class... Args>
class OakEvent {
 public:
  int Add(std::function<void(const Args&...)> handler) {
    handlers_.emplace_back(next_, std::move(handler));
    return next_++;
  }
  void Clear() { handlers_.clear(); }
  bool empty() const { return handlers_.empty(); }
  void Raise(const Args&... args) const {
    auto copy = handlers_;
    for (auto& [id, h] : copy)
      if (h) h(args...);
  }

 private:
  std::vector<std::pair<int, std::function<void(const Args&...)>>> handlers_;
  int next_ = 1;
};

// The events of one format; banners and medium rectangles raise the first four only.
struct OakAdEvents {
  OakEvent<std::string, AdInfo> OnAdLoadedEvent;
  OakEvent<std::string, OakErrorInfo> OnAdLoadFailedEvent;
  OakEvent<std::string, AdInfo> OnAdClickedEvent;
  OakEvent<std::string, AdInfo> OnAdRevenuePaidEvent;
  OakEvent<std::string, OakErrorInfo, AdInfo> OnAdDisplayFailedEvent;
  OakEvent<std::string, AdInfo> OnAdDisplayedEvent;
  OakEvent<std::string, AdInfo> OnAdHiddenEvent;
  OakEvent<std::string, OakReward, AdInfo> OnAdReceivedRewardEvent;
  void Clear();
};

// One banner or medium rectangle on screen, for whoever draws them.
struct OakBannerView {
  std::string format;  // "banner" or "mrec"
  std::string unit;
  OakAdPosition position = OakAdPosition::BottomCenter;
  int width = 320, height = 50;  // in density-independent points; an adaptive banner spans the screen's width
  bool adaptive = false;         // the extra parameter "adaptive_banner" is "true"
  std::uint64_t ad = 0;          // the exchange's serial number of the ad it shows
};

// What the SDK holds for one banner or medium rectangle unit.
struct OakViewState {
  std::string format;
  std::string unit;
  OakAdPosition position = OakAdPosition::BottomCenter;
  bool shown = false;
  bool destroyed = false;
  std::map<std::string, std::string> extras;
  std::optional<AdDecision> ad;  // the loaded ad
  bool loading = false;
  std::optional<OakErrorInfo> lastError;
  bool paid = false;       // the loaded ad's impression was paid
  int failuresInARow = 0;  // load failures since the last fill
  double retryAt = -1;     // real time of the next retry of a failed load; -1: none due
};

class OakSdk {
 public:
  static constexpr const char* kNetwork = "OAK";
  // Format words of the exchange and the trace, and the format texts of the ad information.
  static constexpr const char* kBanner = "banner";
  static constexpr const char* kMRec = "mrec";
  static constexpr const char* kInterstitial = "interstitial";
  static constexpr const char* kRewarded = "rewarded";
  // The name reported as the network that served an ad.
  static constexpr const char* kServingNetwork = "OAK Exchange";
  static constexpr int kBannerWidth = 320, kBannerHeight = 50, kMRecWidth = 300, kMRecHeight = 250;
  // Real seconds between a failed banner or medium-rectangle load and the SDK's own retry.
  static constexpr double kViewRetrySeconds = 10;

  static OakSdk& Get();

  // --- Start-up. ---
  OakEvent<OakSdkConfiguration> OnSdkInitializedEvent;
  void SetSdkKey(const std::string& key);
  // Starts the SDK; OnSdkInitializedEvent is raised during the next frame
  // (successfully when a key was set).
  void InitializeSdk();
  bool IsInitialized() const { return initialized_; }
  void SetHasUserConsent(bool consent);
  bool hasUserConsent() const { return consent_; }
  // The key's fingerprint as traced; empty without a key.
  std::string keyFingerprint() const;

  // --- Banners and medium rectangles. ---
  OakAdEvents Banner, MRec;
  void CreateBanner(const std::string& unit, OakAdPosition position);
  void UpdateBannerPosition(const std::string& unit, OakAdPosition position);
  void SetBannerExtraParameter(const std::string& unit, const std::string& key, const std::string& value);
  void ShowBanner(const std::string& unit);
  void HideBanner(const std::string& unit);
  void DestroyBanner(const std::string& unit);
  void CreateMRec(const std::string& unit, OakAdPosition position);
  void UpdateMRecPosition(const std::string& unit, OakAdPosition position);
  void ShowMRec(const std::string& unit);
  void HideMRec(const std::string& unit);
  void DestroyMRec(const std::string& unit);
  // The banners and medium rectangles a player sees now, in creation order.
  std::vector<OakBannerView> VisibleBanners() const;
  // The same into `out`, reusing its storage (asked once a frame).
  void VisibleBanners(std::vector<OakBannerView>& out) const;
  // A number that changes whenever what VisibleBanners lists may change, and
  // is never the same for two states of two SDKs of one process.
  std::uint64_t bannerStamp() const { return bannerStamp_; }
  // The state of a created banner ("banner") or medium rectangle ("mrec"), or nothing.
  const OakViewState* ViewState(const std::string& format, const std::string& unit) const;
  // Draws a press on a visible banner: its clicked event.
  void ClickBanner(const std::string& format, const std::string& unit);
  // Starts the retries of failed banner and medium-rectangle loads that are due at `realTime`; once a frame.
  void Poll(double realTime);

  // --- Interstitial and rewarded ads. ---
  OakAdEvents Interstitial, Rewarded;
  void LoadInterstitial(const std::string& unit);
  bool IsInterstitialReady(const std::string& unit);
  void ShowInterstitial(const std::string& unit, const std::string& placement = {}, const std::string& customData = {});
  void LoadRewardedAd(const std::string& unit);
  bool IsRewardedAdReady(const std::string& unit);
  void ShowRewardedAd(const std::string& unit, const std::string& placement = {}, const std::string& customData = {});

  // --- The mediation debugger (OakMediationDebugger). ---
  void ShowMediationDebugger();

  // What the debugger lists for one full-screen unit.
  struct FullScreenState {
    std::string format;
    std::string unit;
    std::optional<AdDecision> ready;
    int loading = 0;  // loads asked for and not answered
    bool showing = false;
    std::optional<OakErrorInfo> lastError;
    int failuresInARow = 0;  // load failures since the last fill
  };
  const FullScreenState* FullScreen(const std::string& format, const std::string& unit) const;
  // Every unit the SDK has seen, for the debugger.
  std::vector<OakViewState> Views() const;
  std::vector<FullScreenState> FullScreens() const;

  // Forgets the key, start-up, every ad, handler and queued event. For a new run or test.
  void Reset();

 private:
  // Made by the engine's services (Get), posting to that engine's main-thread queue.
 public:
  explicit OakSdk(engine::Services& services) : queue_(&services.Get<engine::MainThreadQueue>()) {}

 private:
  engine::MainThreadQueue* queue_;
  OakAdEvents& EventsOf(const std::string& format);
  void Later(std::function<void()> action);
  void Trace(const std::string& event, const std::string& format, const std::string& unit,
             nlohmann::json fields = nlohmann::json::object(),
             const std::optional<std::string>& asked = std::nullopt) const;
  AdInfo Info(const std::string& format, const std::string& unit, const std::string& placement,
              const std::optional<AdDecision>& ad) const;
  static const char* FormatText(const std::string& format);

  void CreateView(const std::string& format, const std::string& unit, OakAdPosition position);
  void LoadView(const std::string& format, const std::string& unit);
  OakViewState* View(const std::string& format, const std::string& unit, const char* call);
  void SetViewShown(const std::string& format, const std::string& unit, bool shown);
  void MaybePayView(OakViewState& view);

  void LoadFullScreen(const std::string& format, const std::string& unit);
  bool IsReady(const std::string& format, const std::string& unit);
  void ShowFullScreen(const std::string& format, const std::string& unit, const std::string& placement);
  void PayImpression(const std::string& format, const std::string& unit, const std::string& placement,
                     const AdDecision& ad, const std::string& asked);

  std::string key_;
  bool initialized_ = false;
  bool consent_ = false;
  std::vector<OakViewState> views_;  // creation order
  // Moved on (from one count for the process) by every change to views_.
  static std::uint64_t NextBannerStamp();
  void NoteViewsChanged() { bannerStamp_ = NextBannerStamp(); }
  std::uint64_t bannerStamp_ = NextBannerStamp();
  std::map<std::pair<std::string, std::string>, FullScreenState> fullScreens_;
  std::uint64_t generation_ = 0;
};

}  // namespace sdk
