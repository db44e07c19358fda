#pragma once
// What the first network's interstitial, rewarded and app-open ads share: the
// full-screen events, the can-be-shown answer, release, the show on screen and
// the load through the ad exchange.
//
// Events of one show, in order: opened, impression, paid (the impression's
// value), then clicked for every press on the ad and closed when it is closed.
// A rewarded ad is paid when its countdown ends, right before its reward: paid
// and reward both come between the impression and the close.
// A show of an ad that was shown or released before, or while another
// full-screen ad is up, raises failed-to-show instead and nothing else. An ad is
// shown once: after its show it can no longer be shown. It never expires by
// itself; how long a loaded ad stays usable is the caller's rule.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/sdk/AcornAdRequest.h"
#include "platform/sdk/AcornAdTypes.h"
#include "platform/sdk/AdExchange.h"

namespace sdk {

class AcornFullScreenAd : public std::enable_shared_from_this<AcornFullScreenAd> {
 public:
  virtual ~AcornFullScreenAd() = default;

  // --- Full-screen events (each optional). ---
  std::function<void()> OnAdFullScreenContentOpened;
  std::function<void()> OnAdFullScreenContentClosed;
  std::function<void(const AcornAdError&)> OnAdFullScreenContentFailed;
  std::function<void()> OnAdImpressionRecorded;
  std::function<void()> OnAdClicked;
  std::function<void(const AcornAdValue&)> OnAdPaid;

  // True while the ad was neither shown nor released.
  bool CanShowAd() const { return !shown_ && !destroyed_; }
  // Releases the ad: it can no longer be shown; a show that is up stays up.
  void Destroy();

  const std::string& unitId() const { return unit_; }
  const std::string& format() const { return format_; }
  // The exchange's serial number of this ad.
  std::uint64_t serial() const { return decision_.ad; }
  const AdDecision& decision() const { return decision_; }
  bool shown() const { return shown_; }
  bool destroyed() const { return destroyed_; }

 protected:
  AcornFullScreenAd(std::string format, std::string unit, AdDecision decision);

  // Shows the ad; `reward` (rewarded ads) runs when its countdown ends.
  void Present(std::function<void(const AcornReward&)> reward);

  // Loads one ad of `format`; `done` gets the decision (filled) or the error, or neither
  // (the test double hook), under the SDK's event rule.
  using Loaded = std::function<void(const std::optional<AdDecision>&, const std::optional<AcornAdError>&)>;
  static void Load(const std::string& format, const std::string& unit, const AcornAdRequest& request,
                   nlohmann::json fields, Loaded done);

 private:
  void RaisePaid();
  // Raises one event under the SDK's event rule and traces it as it is raised.
  void Raise(const char* event, nlohmann::json fields, std::function<void()> call);

  std::string format_;
  std::string unit_;
  AdDecision decision_;
  std::string placement_;  // the placement that showed it
  bool shown_ = false;
  bool destroyed_ = false;
};

}  // namespace sdk
