/*
 * Plays the part of an ad network's SDK: it asks the ad exchange for ads, keeps the state of each
 * banner, rectangle and full-screen unit, and raises the load, show, click, revenue and reward
 * events. Views live in a list and full-screen units in a map, both keyed by format and unit. A
 * load goes to the exchange, whose answer updates the record before the event is raised; shows,
 * clicks and payments report through Later. Reset raises the generation number, and work begun
 * under an older number is dropped when it comes back. Poll has to be called regularly for failed
 * views to be loaded again.
 */
#include "platform/sdk/OakSdk.h"

#include <array>
#include <cstdio>

#include "platform/engine/Engine.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/sdk/OakMediationDebugger.h"
#include "platform/sdk/ProgressionAnalyticsService.h"
#include "platform/sdk/SdkHost.h"
#include "platform/sdk/SdkTrace.h"
#include "platform/sdk/TestAdView.h"

namespace sdk {

const char* OakAdPositionName(OakAdPosition p) {
  // The names are in the order of the enum's values, so the two must change together. Values
  // outside 0 to 8 give "Unknown" instead of reading past the array.
  static constexpr std::array<const char*, 9> kNames{"TopLeft",    "TopCenter",    "TopRight",
                                                     "Centered",   "CenterLeft",   "CenterRight",
                                                     "BottomLeft", "BottomCenter", "BottomRight"};
  const int i = int(p);
  return i >= 0 && i < int(kNames.size()) ? kNames[std::size_t(i)] : "Unknown";
}

// Each event needs its own line here; one left out would keep its handlers across OakSdk::Reset.
void OakAdEvents::Clear() {
  OnAdLoadedEvent.Clear();
  OnAdLoadFailedEvent.Clear();
  OnAdClickedEvent.Clear();
  OnAdRevenuePaidEvent.Clear();
  OnAdDisplayFailedEvent.Clear();
  OnAdDisplayedEvent.Clear();
  OnAdHiddenEvent.Clear();
  OnAdReceivedRewardEvent.Clear();
}

OakSdk& OakSdk::Get() { return engine::Services::Current().Get<OakSdk>(); }

void OakSdk::Trace(const std::string& event, const std::string& format, const std::string& unit, nlohmann::json fields,
                   const std::optional<std::string>& asked) const {
  // A missing `asked` and an empty one both write an empty string, but the last field is true only
  // when it is missing. Answers that come later therefore pass the placement they noted at the
  // request, even if it is empty.
  SdkTrace::Get().Write({kNetwork, event, format, unit, asked.value_or(""), std::move(fields), !asked});
}

// Puts an action off to the main-thread queue, so a caller gets its own call back before the
// handlers run. The generation is noted at posting: an action posted under 4 does nothing if Reset
// has made it 5 by the time it runs.
void OakSdk::Later(std::function<void()> action) {
  queue_->Post([this, generation = generation_, action = std::move(action)] {
    if (generation == generation_ && action) action();
  });
}

// A format that is none of the first three counts as rewarded, here and in FormatText, so a new
// format needs a branch in both.
OakAdEvents& OakSdk::EventsOf(const std::string& format) {
  if (format == kBanner) return Banner;
  if (format == kMRec) return MRec;
  if (format == kInterstitial) return Interstitial;
  return Rewarded;
}

const char* OakSdk::FormatText(const std::string& format) {
  if (format == kBanner) return "BANNER";
  if (format == kMRec) return "MREC";
  if (format == kInterstitial) return "INTER";
  return "REWARDED";
}

// Without an ad, as in a show that found nothing ready, the network name is empty and the revenue
// 0.
AdInfo OakSdk::Info(const std::string& format, const std::string& unit, const std::string& placement,
                    const std::optional<AdDecision>& ad) const {
  AdInfo info;
  info.AdUnitIdentifier = unit;
  info.AdFormat = FormatText(format);
  info.NetworkName = ad ? kServingNetwork : "";
  info.Placement = placement;
  info.Revenue = ad ? ad->revenue : 0;
  return info;
}

// ---------------------------------------------------------------- start-up

std::string OakSdk::keyFingerprint() const {
  // No key gives an empty text, not the hash of an empty string, so callers can tell "none" from a
  // real fingerprint.
  if (key_.empty()) return {};
  // This is 32-bit FNV-1a, printed as eight hex digits, with the ninth char for the terminator.
  // The one-letter key "a" gives e40c292c. Unsigned arithmetic makes the multiplication wrap as
  // the hash requires.
  std::uint32_t h = 2166136261u;
  for (unsigned char c : key_) {
    h ^= c;
    h *= 16777619u;
  }
  char text[9];
  std::snprintf(text, sizeof text, "%08x", h);
  return text;
}

void OakSdk::SetSdkKey(const std::string& key) {
  key_ = key;
  // The trace gets only the key's length and fingerprint, enough to tell two keys apart without
  // writing the key itself.
  Trace("set_sdk_key", {}, {}, {{"length", key.size()}, {"fingerprint", keyFingerprint()}});
}

void OakSdk::InitializeSdk() {
  Trace("initialize", {}, {});
  SdkHost::Ensure();
  // The key is checked when this action runs, not at the call, so a key set shortly after
  // InitializeSdk still counts. The flag is set before the event is raised, so a handler can start
  // loading at once.
  Later([this] {
    OakSdkConfiguration configuration;
    configuration.IsSuccessfullyInitialized = !key_.empty();
    initialized_ = configuration.IsSuccessfullyInitialized;
    Trace(initialized_ ? "initialized" : "initialize_failed", {}, {},
          initialized_ ? nlohmann::json::object() : nlohmann::json{{"message", "no SDK key was set"}});
    OnSdkInitializedEvent.Raise(configuration);
  });
}

void OakSdk::SetHasUserConsent(bool consent) {
  consent_ = consent;
  Trace("set_has_user_consent", {}, {}, {{"consent", consent}});
}

// ---------------------------------------------------------------- banners and medium rectangles

void OakSdk::CreateView(const std::string& format, const std::string& unit, OakAdPosition position) {
  Trace("create", format, unit, {{"position", OakAdPositionName(position)}});
  for (OakViewState& v : views_)
    if (v.format == format && v.unit == unit && !v.destroyed) {
      // A second create of a live unit only moves it.
      NoteViewsChanged();
      v.position = position;
      return;
    }
  NoteViewsChanged();
  // Only a destroyed record can still match here, since a live one returned above. Removing it
  // keeps one record per format and unit, and the new one starts without the old ad, extras or
  // failure count.
  std::erase_if(views_, [&](const OakViewState& v) { return v.format == format && v.unit == unit; });
  OakViewState view;
  view.format = format;
  view.unit = unit;
  view.position = position;
  view.loading = true;
  views_.push_back(view);
  SdkHost::Ensure();
  LoadView(format, unit);
}

void OakSdk::LoadView(const std::string& format, const std::string& unit) {
  // The placement is noted now because the answer comes later, when the current placement may be
  // another one.
  const std::string placement = SdkTrace::CurrentPlacement();
  auto answer = [this, format, unit, placement](std::optional<AdDecision> d, std::optional<OakErrorInfo> error) {
    NoteViewsChanged();
    OakViewState* v = nullptr;
    for (OakViewState& s : views_)
      if (s.format == format && s.unit == unit && !s.destroyed) v = &s;
    // The view may have been destroyed while its load was under way; the ad is then dropped with a
    // trace line and no event.
    if (!v) {
      Trace("load_dropped", format, unit, {{"reason", "destroyed"}}, placement);
      return;
    }
    v->loading = false;
    if (d) {
      v->ad = d;
      v->lastError.reset();
      v->paid = false;
      v->failuresInARow = 0;
      v->retryAt = -1;
      Trace("loaded", format, unit, {{"ad", d->ad}}, placement);
      EventsOf(format).OnAdLoadedEvent.Raise(unit, Info(format, unit, {}, d));
      // The view is looked up again because a handler may have created or destroyed views, which
      // can leave `v` pointing at moved or erased memory. If it was shown before its ad arrived,
      // its impression is paid now.
      if (OakViewState* again = View(format, unit, nullptr)) MaybePayView(*again);
    } else {
      v->lastError = error;
      ++v->failuresInARow;
      const engine::Engine* e = engine::Engine::TryGet();
      // Sets the earliest time at which Poll tries again; -1 means no retry is due. Without an
      // engine the clock counts as 0.
      v->retryAt = (e ? e->realTime() : 0) + kViewRetrySeconds;
      Trace("load_failed", format, unit,
            {{"error", error->Name()}, {"message", error->Message}, {"retryIn", kViewRetrySeconds}}, placement);
      EventsOf(format).OnAdLoadFailedEvent.Raise(unit, *error);
    }
  };
  Trace("load", format, unit);
  if (OakViewState* v = View(format, unit, nullptr)) v->loading = true;
  if (!initialized_) {
    // The failure is posted, so the event is not raised inside the caller's own CreateBanner or
    // CreateMRec. It also sets a retry time, so a view created before start-up gets its ad from a
    // later Poll.
    Later([answer] { answer(std::nullopt, OakErrorInfo{AdErrorCode::InvalidRequest, "the SDK is not initialised"}); });
    return;
  }
  AdExchange::Get().RequestAsync({kNetwork, format, unit, {}},
                                 [this, answer, generation = generation_](const AdDecision& d) {
                                   // An answer to a request made before a Reset must not touch the
                                   // records made after it.
                                   if (generation != generation_) return;
                                   if (d.filled) answer(d, std::nullopt);
                                   else answer(std::nullopt, OakErrorInfo{d.error, d.message});
                                 });
}

// Reloads the views whose retry time has come. The due units are copied out first, so that a load
// cannot disturb the walk over the list. Clearing retryAt keeps a unit from being picked twice; a
// new failure sets it again. After one failure the traced attempt is 2.
void OakSdk::Poll(double realTime) {
  std::vector<std::pair<std::string, std::string>> due;
  for (OakViewState& v : views_)
    if (!v.destroyed && !v.loading && !v.ad && v.retryAt >= 0 && v.retryAt <= realTime) {
      v.retryAt = -1;
      due.emplace_back(v.format, v.unit);
    }
  for (const auto& [format, unit] : due) {
    Trace("retry", format, unit, {{"attempt", ViewState(format, unit)->failuresInARow + 1}});
    LoadView(format, unit);
  }
}

// The count starts at 1 and belongs to the whole process, so Reset does not rewind it and a stamp
// is not handed out twice.
std::uint64_t OakSdk::NextBannerStamp() {
  static std::uint64_t next = 0;
  return ++next;
}

// Finds the live view for a change. A `call` name makes a miss leave an "ignored" trace line,
// while null looks it up silently. The pointer goes into the list, so it must not be used after a
// view is added or removed.
OakViewState* OakSdk::View(const std::string& format, const std::string& unit, const char* call) {
  // Whoever asks for a view to change may change what is on screen.
  NoteViewsChanged();
  for (OakViewState& v : views_)
    if (v.format == format && v.unit == unit && !v.destroyed) return &v;
  if (call) Trace("ignored", format, unit, {{"call", call}, {"reason", "no such ad view was created"}});
  return nullptr;
}

const OakViewState* OakSdk::ViewState(const std::string& format, const std::string& unit) const {
  for (const OakViewState& v : views_)
    if (v.format == format && v.unit == unit && !v.destroyed) return &v;
  return nullptr;
}

// Pays one impression per loaded ad, once it is both loaded and shown. Both the load answer and
// SetViewShown call it, since either can come last. Hiding and showing the same ad again pays
// nothing, because `paid` is reset only when a new ad loads.
void OakSdk::MaybePayView(OakViewState& view) {
  if (!view.shown || !view.ad || view.paid) return;
  view.paid = true;
  PayImpression(view.format, view.unit, {}, *view.ad, {});
}

void OakSdk::SetViewShown(const std::string& format, const std::string& unit, bool shown) {
  Trace(shown ? "show" : "hide", format, unit);
  OakViewState* v = View(format, unit, shown ? "show" : "hide");
  if (!v) return;
  v->shown = shown;
  MaybePayView(*v);
}

void OakSdk::CreateBanner(const std::string& unit, OakAdPosition position) { CreateView(kBanner, unit, position); }
void OakSdk::CreateMRec(const std::string& unit, OakAdPosition position) { CreateView(kMRec, unit, position); }

void OakSdk::UpdateBannerPosition(const std::string& unit, OakAdPosition position) {
  Trace("position", kBanner, unit, {{"position", OakAdPositionName(position)}});
  if (OakViewState* v = View(kBanner, unit, "position")) v->position = position;
}

void OakSdk::UpdateMRecPosition(const std::string& unit, OakAdPosition position) {
  Trace("position", kMRec, unit, {{"position", OakAdPositionName(position)}});
  if (OakViewState* v = View(kMRec, unit, "position")) v->position = position;
}

void OakSdk::SetBannerExtraParameter(const std::string& unit, const std::string& key, const std::string& value) {
  Trace("extra_parameter", kBanner, unit, {{"key", key}, {"value", value}});
  if (OakViewState* v = View(kBanner, unit, "extra_parameter")) v->extras[key] = value;
}

void OakSdk::ShowBanner(const std::string& unit) { SetViewShown(kBanner, unit, true); }
void OakSdk::HideBanner(const std::string& unit) { SetViewShown(kBanner, unit, false); }
void OakSdk::ShowMRec(const std::string& unit) { SetViewShown(kMRec, unit, true); }
void OakSdk::HideMRec(const std::string& unit) { SetViewShown(kMRec, unit, false); }

void OakSdk::DestroyBanner(const std::string& unit) {
  Trace("destroy", kBanner, unit);
  // The record is only marked, and stays in the list until the same unit is created again. Lookups
  // skip it, so later calls on the unit are traced as ignored.
  if (OakViewState* v = View(kBanner, unit, "destroy")) v->destroyed = true, v->shown = false;
}

void OakSdk::DestroyMRec(const std::string& unit) {
  Trace("destroy", kMRec, unit);
  if (OakViewState* v = View(kMRec, unit, "destroy")) v->destroyed = true, v->shown = false;
}

std::vector<OakBannerView> OakSdk::VisibleBanners() const {
  std::vector<OakBannerView> out;
  VisibleBanners(out);
  return out;
}

// Fills the caller's list in place so that its entries and their strings can be reused. If it held
// three and two banners are visible, entries 0 and 1 are overwritten and the third is cut. A field
// added to OakBannerView must be set here, or a reused entry keeps its old value.
void OakSdk::VisibleBanners(std::vector<OakBannerView>& out) const {
  std::size_t n = 0;
  for (const OakViewState& v : views_) {
    if (v.destroyed || !v.shown || !v.ad) continue;
    if (n == out.size()) out.emplace_back();
    OakBannerView& b = out[n++];
    b.format = v.format;
    b.unit = v.unit;
    b.position = v.position;
    const bool mrec = v.format == kMRec;
    b.width = mrec ? kMRecWidth : kBannerWidth;
    b.height = mrec ? kMRecHeight : kBannerHeight;
    auto adaptive = v.extras.find("adaptive_banner");
    // Only the exact text "true" turns this on, and a medium rectangle is not adaptive whatever
    // its extras say.
    b.adaptive = !mrec && adaptive != v.extras.end() && adaptive->second == "true";
    b.ad = v.ad->ad;
  }
  out.resize(n);
}

void OakSdk::ClickBanner(const std::string& format, const std::string& unit) {
  OakViewState* v = View(format, unit, "click");
  if (!v || !v->shown || !v->ad) return;
  // The event data is copied now, so the click is still reported in full if the view is destroyed
  // before the action runs.
  const AdInfo info = Info(format, unit, {}, v->ad);
  Later([this, format, unit, info] {
    Trace("clicked", format, unit, {}, std::string());
    EventsOf(format).OnAdClickedEvent.Raise(unit, info);
  });
}

std::vector<OakViewState> OakSdk::Views() const { return views_; }

// ---------------------------------------------------------------- interstitial and rewarded

void OakSdk::LoadInterstitial(const std::string& unit) { LoadFullScreen(kInterstitial, unit); }
bool OakSdk::IsInterstitialReady(const std::string& unit) { return IsReady(kInterstitial, unit); }
void OakSdk::ShowInterstitial(const std::string& unit, const std::string& placement, const std::string&) {
  ShowFullScreen(kInterstitial, unit, placement);
}
void OakSdk::LoadRewardedAd(const std::string& unit) { LoadFullScreen(kRewarded, unit); }
bool OakSdk::IsRewardedAdReady(const std::string& unit) { return IsReady(kRewarded, unit); }
void OakSdk::ShowRewardedAd(const std::string& unit, const std::string& placement, const std::string&) {
  ShowFullScreen(kRewarded, unit, placement);
}

// Looks up without inserting, so asking whether an unknown unit is ready leaves no record behind
// for the debugger to list.
const OakSdk::FullScreenState* OakSdk::FullScreen(const std::string& format, const std::string& unit) const {
  auto it = fullScreens_.find({format, unit});
  return it == fullScreens_.end() ? nullptr : &it->second;
}

std::vector<OakSdk::FullScreenState> OakSdk::FullScreens() const {
  std::vector<FullScreenState> out;
  for (const auto& [key, s] : fullScreens_) out.push_back(s);
  return out;
}

void OakSdk::LoadFullScreen(const std::string& format, const std::string& unit) {
  Trace("load", format, unit);
  SdkHost::Ensure();
  FullScreenState& s = fullScreens_[{format, unit}];
  s.format = format;
  s.unit = unit;
  // This is a count, not a flag: two loads before an answer make it 2, and after the first answer
  // the unit still reads as loading.
  ++s.loading;
  const std::string placement = SdkTrace::CurrentPlacement();
  auto answer = [this, format, unit, placement](std::optional<AdDecision> d, std::optional<OakErrorInfo> error) {
    FullScreenState& st = fullScreens_[{format, unit}];
    if (st.loading > 0) --st.loading;
    if (d) {
      // A new ad replaces one already held, while a failed load leaves the held ad in place. There
      // is no automatic retry as there is for views; the caller has to load again.
      st.ready = d;
      st.lastError.reset();
      st.failuresInARow = 0;
      Trace("loaded", format, unit, {{"ad", d->ad}}, placement);
      EventsOf(format).OnAdLoadedEvent.Raise(unit, Info(format, unit, {}, d));
    } else {
      st.lastError = error;
      ++st.failuresInARow;
      Trace("load_failed", format, unit, {{"error", error->Name()}, {"message", error->Message}}, placement);
      EventsOf(format).OnAdLoadFailedEvent.Raise(unit, *error);
    }
  };
  if (!initialized_) {
    Later([answer] { answer(std::nullopt, OakErrorInfo{AdErrorCode::InvalidRequest, "the SDK is not initialised"}); });
    return;
  }
  if (unit.empty()) {
    Later([answer] { answer(std::nullopt, OakErrorInfo{AdErrorCode::InvalidRequest, "no unit identifier"}); });
    return;
  }
  AdExchange::Get().RequestAsync({kNetwork, format, unit, {}},
                                 [this, answer, generation = generation_](const AdDecision& d) {
                                   if (generation != generation_) return;
                                   if (d.filled) answer(d, std::nullopt);
                                   else answer(std::nullopt, OakErrorInfo{d.error, d.message});
                                 });
}

bool OakSdk::IsReady(const std::string& format, const std::string& unit) {
  const FullScreenState* s = FullScreen(format, unit);
  // An ad loaded while the unit's previous one is still on screen does not count as ready until
  // that one closes.
  const bool ready = s && s->ready && !s->showing;
  Trace("is_ready", format, unit, {{"ready", ready}});
  return ready;
}

// Reports one paid impression in a fixed order: the trace line, the progression service, then the
// game's event. All values are copied because the view or the held ad may be gone when the action
// runs.
void OakSdk::PayImpression(const std::string& format, const std::string& unit, const std::string& placement,
                           const AdDecision& ad, const std::string& asked) {
  const AdInfo info = Info(format, unit, placement, ad);
  Later([this, format, unit, info, asked, currency = ad.currency, serial = ad.ad] {
    Trace("revenue_paid", format, unit,
          {{"ad", serial},
           {"revenue", info.Revenue},
           {"currency", currency},
           {"servedBy", info.NetworkName},
           {"adFormat", info.AdFormat}},
          asked);
    // The impression-level revenue data of the subscribed progression service.
    ProgressionAnalyticsService::Get().ReportOakImpression({{"adunit_id", unit},
                                                            {"adunit_format", info.AdFormat},
                                                            {"network_name", info.NetworkName},
                                                            {"revenue", info.Revenue},
                                                            {"currency", currency}});
    EventsOf(format).OnAdRevenuePaidEvent.Raise(unit, info);
  });
}

void OakSdk::ShowFullScreen(const std::string& format, const std::string& unit, const std::string& placement) {
  Trace("show", format, unit);
  const std::string asked = SdkTrace::CurrentPlacement();
  FullScreenState& s = fullScreens_[{format, unit}];
  s.format = format;
  s.unit = unit;
  // Each failure goes through here and reaches the game later as a display-failed event. `asked`
  // keeps the placement current at the call, for the trace line written then.
  auto fail = [&](AdErrorCode code, std::string message, const std::optional<AdDecision>& ad) {
    const OakErrorInfo error{code, std::move(message)};
    const AdInfo info = Info(format, unit, placement, ad);
    Later([this, format, unit, error, info, asked] {
      Trace("display_failed", format, unit, {{"error", error.Name()}, {"message", error.Message}}, asked);
      EventsOf(format).OnAdDisplayFailedEvent.Raise(unit, error, info);
    });
  };
  if (!s.ready || s.showing) return fail(AdErrorCode::InvalidRequest, "no ad is ready for the unit", std::nullopt);
  // The held ad is used up by this show, whether it gets on screen or not.
  const AdDecision ad = *s.ready;
  s.ready.reset();
  if (TestAdView::Current()) return fail(AdErrorCode::AdShowing, "another full-screen ad is on screen", ad);

  const bool rewarded = format == kRewarded;
  TestAdContent content;
  content.network = kNetwork;
  content.format = format;
  content.unit = unit;
  content.ad = ad.ad;
  content.rewarded = rewarded;
  content.duration = ad.duration;
  content.closeAfter = ad.closeAfter;
  const AdInfo info = Info(format, unit, placement, ad);
  // `event` is held as a bare pointer until the action runs, so only string literals may be
  // passed.
  auto raise = [this, format, unit, asked, serial = ad.ad](const char* event, std::function<void()> call) {
    Later([this, format, unit, asked, serial, event, call = std::move(call)] {
      Trace(event, format, unit, {{"ad", serial}}, asked);
      call();
    });
  };
  TestAdCallbacks callbacks;
  const std::uint64_t generation = generation_;
  callbacks.clicked = [this, raise, format, unit, info, generation] {
    if (generation == generation_)
      raise("clicked", [this, format, unit, info] { EventsOf(format).OnAdClickedEvent.Raise(unit, info); });
  };
  callbacks.rewarded = [this, raise, format, unit, info, placement, asked, ad, generation] {
    if (generation != generation_) return;
    // A rewarded ad is paid when its reward is earned, the other formats once they are on screen.
    // The payment is posted before the reward.
    PayImpression(format, unit, placement, ad, asked);
    OakReward reward;
    Later([this, format, unit, info, reward, asked, serial = ad.ad] {
      Trace("reward", format, unit, {{"ad", serial}, {"label", reward.Label}, {"amount", reward.Amount}}, asked);
      EventsOf(format).OnAdReceivedRewardEvent.Raise(unit, reward, info);
    });
  };
  callbacks.closed = [this, raise, format, unit, info, generation] {
    if (generation != generation_) return;
    // The unit is free again at once, before the hidden event is raised, so a handler that checks
    // readiness sees an ad loaded in the meantime.
    fullScreens_[{format, unit}].showing = false;
    raise("hidden", [this, format, unit, info] { EventsOf(format).OnAdHiddenEvent.Raise(unit, info); });
  };
  if (!TestAdView::Open(content, std::move(callbacks)))
    return fail(AdErrorCode::InternalError, "nothing to show the ad on", ad);
  // Set only after the ad view has opened. A failed open leaves it false, since no closed callback
  // would come to clear it and the unit would stay blocked.
  s.showing = true;
  raise("displayed", [this, format, unit, info] { EventsOf(format).OnAdDisplayedEvent.Raise(unit, info); });
  if (!rewarded) PayImpression(format, unit, placement, ad, asked);
}

// ---------------------------------------------------------------- debugger and reset

void OakSdk::ShowMediationDebugger() {
  Trace("show_mediation_debugger", {}, {});
  OakMediationDebugger::Open();
}

void OakSdk::Reset() {
  // Makes queued actions, outstanding exchange answers and the callbacks of an open ad stale, so
  // none of them writes into the cleared state or raises an event.
  ++generation_;
  key_.clear();
  initialized_ = false;
  consent_ = false;
  views_.clear();
  NoteViewsChanged();
  fullScreens_.clear();
  OnSdkInitializedEvent.Clear();
  Banner.Clear();
  MRec.Clear();
  Interstitial.Clear();
  Rewarded.Clear();
}

}  // namespace sdk
