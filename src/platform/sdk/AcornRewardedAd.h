#pragma once
// The first network's rewarded ad: a full-screen ad that counts down, then is
// paid and grants its reward.
// Loaded by unit identifier through the ad exchange; the load callback gets the
// ad or an error (never both).
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/sdk/AcornFullScreenAd.h"

namespace sdk {

class AcornRewardedAd : public AcornFullScreenAd {
 public:
  static constexpr const char* kFormat = "rewarded";
  using LoadCallback = std::function<void(std::shared_ptr<AcornRewardedAd> ad, std::optional<AcornAdError> error)>;

  // Loads an ad of `unit`; `done` runs later with the ad or the error.
  static void Load(const std::string& unit, const AcornAdRequest& request, LoadCallback done);
  // Shows the ad; `userEarnedReward` runs when its countdown ends (see AcornFullScreenAd for the events).
  void Show(std::function<void(const AcornReward&)> userEarnedReward);

 private:
  using AcornFullScreenAd::AcornFullScreenAd;
};

}  // namespace sdk
