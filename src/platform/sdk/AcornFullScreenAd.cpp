/*
 * Takes a full-screen ad from its load through the exchange to its show on screen, and turns what
 * happens into traced events. Load asks the exchange and hands the outcome to a shared finish
 * step, which raises one load event and then calls back. Present checks that the ad may be shown,
 * opens the test view with its callbacks and raises the opening events; clicks, the reward and the
 * close follow from those callbacks. An event's trace line is written inside the raised event,
 * just ahead of the caller's handler.
 */
#include "platform/sdk/AcornFullScreenAd.h"

#include <cmath>
#include <utility>

#include "platform/sdk/AcornAds.h"
#include "platform/sdk/SdkTrace.h"
#include "platform/sdk/TestAdView.h"

namespace sdk {

AcornFullScreenAd::AcornFullScreenAd(std::string format, std::string unit, AdDecision decision)
    : format_(std::move(format)), unit_(std::move(unit)), decision_(std::move(decision)) {}

void AcornFullScreenAd::Destroy() {
  // A repeated release writes no second trace line.
  if (destroyed_) return;
  destroyed_ = true;
  AcornAds::Get().Trace("destroy", format_, unit_, {{"ad", serial()}});
}

// The strong reference keeps the ad alive until the event has run, even if the caller drops it.
// Only the pointer of `event` is kept, so pass a string literal.
void AcornFullScreenAd::Raise(const char* event, nlohmann::json fields, std::function<void()> call) {
  fields["ad"] = serial();
  AcornAds::Get().RaiseAdEvent([self = shared_from_this(), event, fields = std::move(fields), call = std::move(call)] {
    AcornAds::Get().Trace(event, self->format_, self->unit_, fields, self->placement_);
    if (call) call();
  });
}

void AcornFullScreenAd::Present(std::function<void(const AcornReward&)> reward) {
  // Read once at the show, so events raised later still carry this placement.
  placement_ = SdkTrace::CurrentPlacement();
  AcornAds::Get().Trace("show", format_, unit_, {{"ad", serial()}});
  auto fail = [this](AdErrorCode code, std::string message) {
    AcornAdError error{code, std::move(message)};
    Raise("show_failed", {{"error", AdErrorCodeName(code)}, {"message", error.message}},
          [self = shared_from_this(), error] {
            if (self->OnAdFullScreenContentFailed) self->OnAdFullScreenContentFailed(error);
          });
  };
  // Checked first, so a used ad reports AdAlreadyUsed even while another ad is up.
  if (!CanShowAd()) return fail(AdErrorCode::AdAlreadyUsed, "the ad was shown or released before");
  if (TestAdView::Current()) return fail(AdErrorCode::AdShowing, "another full-screen ad is on screen");

  TestAdContent content;
  content.network = AcornAds::kNetwork;
  content.format = format_;
  content.unit = unit_;
  content.ad = serial();
  const bool rewarded = bool(reward);  // reward moves into the view's callback below
  content.rewarded = rewarded;
  content.appOpen = format_ == "app_open";
  content.duration = decision_.duration;
  content.closeAfter = decision_.closeAfter;
  std::weak_ptr<AcornFullScreenAd> weak = shared_from_this();
  TestAdCallbacks callbacks;
  callbacks.clicked = [weak] {
    if (auto self = weak.lock())
      self->Raise("clicked", {}, [self] {
        if (self->OnAdClicked) self->OnAdClicked();
      });
  };
  // `reward` is called without a check, so this may run only for content marked rewarded. Paid is
  // raised first to come before the reward.
  callbacks.rewarded = [weak, reward = std::move(reward)] {
    if (auto self = weak.lock()) {
      self->RaisePaid();
      AcornReward r;
      self->Raise("reward", {{"type", r.Type}, {"amount", r.Amount}}, [reward, r] { reward(r); });
    }
  };
  // The view holds the ad until it closes, so its closed event always arrives.
  callbacks.closed = [self = shared_from_this()] {
    self->Raise("closed", {}, [self] {
      if (self->OnAdFullScreenContentClosed) self->OnAdFullScreenContentClosed();
    });
  };
  if (!TestAdView::Open(content, std::move(callbacks)))
    return fail(AdErrorCode::InternalError, "nothing to show the ad on");
  // Set only once the view is open: a refused show does not use up the ad.
  shown_ = true;

  auto self = shared_from_this();
  Raise("opened", {}, [self] {
    if (self->OnAdFullScreenContentOpened) self->OnAdFullScreenContentOpened();
  });
  Raise("impression", {}, [self] {
    if (self->OnAdImpressionRecorded) self->OnAdImpressionRecorded();
  });
  // A rewarded impression is paid once it was watched to the end of its countdown.
  if (!rewarded) RaisePaid();
}

void AcornFullScreenAd::RaisePaid() {
  AcornAdValue value;
  // Events carry whole millionths of the currency unit: a revenue of 0.0125 becomes 12500.
  value.Value = std::llround(decision_.revenue * 1e6);
  value.CurrencyCode = decision_.currency;
  value.Precision = decision_.precision;
  Raise(
      "paid",
      {{"valueMicros", value.Value}, {"currency", value.CurrencyCode}, {"precision", AdPrecisionName(value.Precision)}},
      [self = shared_from_this(), value] {
        if (self->OnAdPaid) self->OnAdPaid(value);
      });
}

void AcornFullScreenAd::Load(const std::string& format, const std::string& unit, const AcornAdRequest& request,
                             nlohmann::json fields, Loaded done) {
  AcornAds& ads = AcornAds::Get();
  ads.RegisterTestUnits();
  fields["keywords"] = request.Keywords;
  if (!request.Extras.empty()) fields["extras"] = request.Extras;
  ads.Trace("load", format, unit, fields);
  const std::string placement = SdkTrace::CurrentPlacement();
  // A decision gives "loaded", an error "load_failed" and neither "load_empty"; `done` runs in all
  // three cases.
  auto finish = [format, unit, placement, done = std::move(done)](const std::optional<AdDecision>& d,
                                                                  const std::optional<AcornAdError>& error) {
    AcornAds::Get().RaiseAdEvent([format, unit, placement, done, d, error] {
      nlohmann::json f = nlohmann::json::object();
      const char* event = "load_empty";
      if (d) {
        event = "loaded";
        f["ad"] = d->ad;
      } else if (error) {
        event = "load_failed";
        f["error"] = AdErrorCodeName(error->code);
        f["message"] = error->message;
      }
      AcornAds::Get().Trace(event, format, unit, f, placement);
      if (done) done(d, error);
    });
  };
  AdLoadRequest exchangeRequest{AcornAds::kNetwork, format, unit, request.Keywords};
  // The exchange is not asked here, so such a load leaves no exchange request behind.
  if (!ads.initialized()) {
    ads.Later([finish] {
      finish(std::nullopt, AcornAdError{AdErrorCode::InvalidRequest, "the SDK is not initialised"});
    });
    return;
  }
  AdExchange::Get().RequestAsync(exchangeRequest, [finish, exchangeRequest](const AdDecision& d) {
    // Asked before the decision is looked at, so even a filled answer can end as "load_empty".
    if (AcornAds::Get().deliverNothing && AcornAds::Get().deliverNothing(exchangeRequest))
      return finish(std::nullopt, std::nullopt);
    if (d.filled) return finish(d, std::nullopt);
    finish(std::nullopt, AcornAdError{d.error, d.message});
  });
}

}  // namespace sdk
