/*
 * Takes banner views from creation through loading, taps and release. A load's answer goes through
 * Raise, which joins the trace line and the callback into one event, and the view takes on the new
 * ad only when that event runs. The file keeps a list of living views and a change counter, which
 * goes up when a view is created, loaded, collapsed, destroyed or freed.
 */
#include "platform/sdk/AcornBannerView.h"

#include <algorithm>
#include <cmath>

#include "platform/sdk/AcornAds.h"
#include "platform/sdk/AdExchange.h"
#include "platform/sdk/SdkTrace.h"

namespace sdk {
namespace {

// Every view alive, in creation order (the views remove themselves).
std::vector<AcornBannerView*>& Views() {
  // Raw pointers, so the list keeps no view alive; the destructor must take its view out, or
  // Visible would follow a dead pointer.
  static std::vector<AcornBannerView*> views;
  return views;
}

std::uint64_t& NextId() {
  static std::uint64_t next = 1;
  return next;
}

std::uint64_t& Changes() {
  static std::uint64_t changes = 0;
  return changes;
}

}  // namespace

const char* AcornAdPositionName(AcornAdPosition p) {
  switch (p) {
    case AcornAdPosition::Top: return "Top";
    case AcornAdPosition::Bottom: return "Bottom";
    case AcornAdPosition::TopLeft: return "TopLeft";
    case AcornAdPosition::TopRight: return "TopRight";
    case AcornAdPosition::BottomLeft: return "BottomLeft";
    case AcornAdPosition::BottomRight: return "BottomRight";
    case AcornAdPosition::Center: return "Center";
  }
  return "Top";
}

AcornAdSize AcornAdSize::Banner() { return {Kind::Standard, 320, 50}; }
AcornAdSize AcornAdSize::SmartBanner() { return {Kind::Smart, FullWidth, 0}; }
AcornAdSize AcornAdSize::MediumRectangle() { return {Kind::MediumRectangle, 300, 250}; }
AcornAdSize AcornAdSize::GetLandscapeAnchoredAdaptiveBannerAdSizeWithWidth(int width) {
  return {Kind::AnchoredAdaptive, width, 0};
}

int AcornAdSize::WidthOn(float screenWidth) const {
  // The full-width mark and any width of zero or less mean the whole screen width.
  return Width == FullWidth || Width <= 0 ? int(std::lround(screenWidth)) : Width;
}

int AcornAdSize::HeightOn(float screenWidth, float screenHeight) const {
  switch (kind) {
    case Kind::Smart:
      // The smart banner's three heights, by the height of the screen.
      return screenHeight <= 400 ? 32 : screenHeight <= 720 ? 50 : 90;
    case Kind::AnchoredAdaptive: {
      // A sixth and a bit of the shorter of the banner's width and the screen's
      // height, between the standard 50 and the tall 90.
      const float base = std::min(float(WidthOn(screenWidth)), screenHeight) * 0.15f;
      // On a screen 360 high, a banner 480 wide gives 360 * 0.15 = 54; one 320 wide gives 48,
      // which is raised to 50.
      return std::clamp(int(std::lround(base)), 50, 90);
    }
    default: return Height;
  }
}

const char* AcornAdSize::Name() const {
  switch (kind) {
    case Kind::Standard: return "BANNER";
    case Kind::Smart: return "SMART_BANNER";
    case Kind::AnchoredAdaptive: return "ADAPTIVE_LANDSCAPE";
    case Kind::MediumRectangle: return "MEDIUM_RECTANGLE";
  }
  return "BANNER";
}

AcornBannerView::AcornBannerView(std::string unit, AcornAdSize size, AcornAdPosition position)
    : unit_(std::move(unit)),
      size_(size),
      position_(position),
      format_(size.kind == AcornAdSize::Kind::MediumRectangle ? kMediumRectangleFormat : kBannerFormat),
      id_(NextId()++) {}

AcornBannerView::~AcornBannerView() {
  std::erase(Views(), this);
  ++Changes();
}

std::uint64_t AcornBannerView::changes() { return Changes(); }

std::shared_ptr<AcornBannerView> AcornBannerView::Create(const std::string& unit, AcornAdSize size,
                                                         AcornAdPosition position) {
  // A shared_ptr has to own the view, because Raise and Tap obtain further pointers from it.
  std::shared_ptr<AcornBannerView> view(new AcornBannerView(unit, size, position));
  Views().push_back(view.get());
  ++Changes();
  nlohmann::json fields{{"view", view->id_}, {"size", size.Name()}, {"position", AcornAdPositionName(position)}};
  // Smart and adaptive heights depend on the screen, so no height is traced for them, and a width
  // only when it is a fixed one.
  if (size.kind != AcornAdSize::Kind::Smart && size.kind != AcornAdSize::Kind::AnchoredAdaptive) {
    fields["width"] = size.Width;
    fields["height"] = size.Height;
  } else if (size.Width != AcornAdSize::FullWidth) {
    fields["width"] = size.Width;
  }
  AcornAds::Get().Trace("create", view->format_, unit, fields);
  return view;
}

std::vector<std::shared_ptr<AcornBannerView>> AcornBannerView::Visible() {
  std::vector<std::shared_ptr<AcornBannerView>> out;
  for (AcornBannerView* v : Views())
    if (v->visible())
      if (auto self = v->weak_from_this().lock()) out.push_back(std::move(self));
  return out;
}

void AcornBannerView::Raise(const char* event, nlohmann::json fields, std::function<void()> call) {
  // The view and ad are noted now, but the trace line is written when the event runs, which may be
  // a frame later.
  fields["view"] = id_;
  if (ad_) fields["ad"] = ad_;
  std::weak_ptr<AcornBannerView> weak = weak_from_this();
  AcornAds::Get().RaiseAdEvent([weak, event, fields = std::move(fields), call = std::move(call)] {
    // The callbacks passed in own the view, so a queued event keeps it alive; what stops the event
    // after Destroy is the `destroyed_` check.
    auto self = weak.lock();
    // A released view raises nothing more.
    if (!self || self->destroyed_) return;
    AcornAds::Get().Trace(event, self->format_, self->unit_, fields, self->placement_);
    if (call) call();
  });
}

void AcornBannerView::LoadAd(const AcornAdRequest& request) {
  AcornAds& ads = AcornAds::Get();
  ads.RegisterTestUnits();
  nlohmann::json fields{{"view", id_}, {"keywords", request.Keywords}};
  if (!request.Extras.empty()) fields["extras"] = request.Extras;
  ads.Trace("load", format_, unit_, fields);
  // A load on a destroyed view is traced but asks for nothing, and no callback follows.
  if (destroyed_) return;
  // Kept so that later events are traced under the placement that asked, whatever scope is current
  // by then.
  placement_ = SdkTrace::CurrentPlacement();
  // Numbers the loads so that finish can drop an outdated answer: after loads 1 and 2, an answer
  // to 1 is ignored.
  const std::uint64_t load = ++loads_;
  std::string edge;
  if (auto it = request.Extras.find("collapsible");
      it != request.Extras.end() && (it->second == "top" || it->second == "bottom"))
    edge = it->second;

  std::weak_ptr<AcornBannerView> weak = weak_from_this();
  auto finish = [weak, load, edge](const AdDecision& d) {
    auto self = weak.lock();
    if (!self || self->destroyed_ || load != self->loads_) return;
    // A failed load leaves the ad from an earlier load, with its revenue, in place.
    if (!d.filled) {
      AcornAdError error{d.error, d.message};
      self->Raise("load_failed", {{"error", AdErrorCodeName(d.error)}, {"message", d.message}}, [self, error] {
        if (self->OnBannerAdLoadFailed) self->OnBannerAdLoadFailed(error);
      });
      return;
    }
    // The view shows the new ad when its loaded event is raised.
    self->Raise("loaded", {{"collapsible", edge}}, [self, d, edge] {
      self->loaded_ = true;
      self->ad_ = d.ad;
      self->collapsible_ = edge;
      // A new ad starts uncollapsed, even if the previous one was folded by a tap.
      self->collapsed_ = false;
      ++Changes();
      self->revenue_ = d.revenue;
      self->currency_ = d.currency;
      self->precision_ = d.precision;
      if (self->OnBannerAdLoaded) self->OnBannerAdLoaded();
      // Raised after the loaded callback: if that callback destroys the view, Raise drops the
      // impression and the paid event.
      self->Raise("impression", {}, [self] {
        if (self->OnAdImpressionRecorded) self->OnAdImpressionRecorded();
      });
      AcornAdValue value;
      // Converts to micro-units, rounded to the nearest: 0.0025 becomes 2500.
      value.Value = std::llround(self->revenue_ * 1e6);
      value.CurrencyCode = self->currency_;
      value.Precision = self->precision_;
      self->Raise("paid",
                  {{"valueMicros", value.Value},
                   {"currency", value.CurrencyCode},
                   {"precision", AdPrecisionName(value.Precision)}},
                  [self, value] {
                    if (self->OnAdPaid) self->OnAdPaid(value);
                  });
    });
  };
  if (!ads.initialized()) {
    AdDecision d;
    d.error = AdErrorCode::InvalidRequest;
    d.message = "the SDK is not initialised";
    // Goes through Later so that the refusal, like any answer, arrives after LoadAd has returned.
    ads.Later([finish, d] { finish(d); });
    return;
  }
  AdExchange::Get().RequestAsync({AcornAds::kNetwork, format_, unit_, request.Keywords}, finish);
}

// Marks the view as released and silences its events; the object itself lives until its last owner
// lets go. A second call does nothing.
void AcornBannerView::Destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  ++Changes();
  AcornAds::Get().Trace("destroy", format_, unit_, {{"view", id_}});
}

void AcornBannerView::Tap() {
  if (!visible()) return;
  // A tap on an expanded banner only folds it and counts as no click; a click takes another tap.
  if (expanded()) {
    collapsed_ = true;
    ++Changes();
    AcornAds::Get().Trace("collapsed", format_, unit_, {{"view", id_}, {"edge", collapsible_}}, placement_);
    return;
  }
  // The three events are raised in this order, and nothing is really opened in between. If one
  // callback destroys the view, those after it are dropped.
  Raise("clicked", {}, [self = shared_from_this()] {
    if (self->OnAdClicked) self->OnAdClicked();
  });
  Raise("opened", {}, [self = shared_from_this()] {
    if (self->OnAdFullScreenContentOpened) self->OnAdFullScreenContentOpened();
  });
  Raise("closed", {}, [self = shared_from_this()] {
    if (self->OnAdFullScreenContentClosed) self->OnAdFullScreenContentClosed();
  });
}

}  // namespace sdk
