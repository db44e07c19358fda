#include "platform/sdk/AcornRewardedAd.h"

#include <utility>

namespace sdk {

void AcornRewardedAd::Load(const std::string& unit, const AcornAdRequest& request, LoadCallback done) {
  AcornFullScreenAd::Load(
      kFormat, unit, request, nlohmann::json::object(),
      [unit, done = std::move(done)](const std::optional<AdDecision>& d, const std::optional<AcornAdError>& error) {
        if (!done) return;
        std::shared_ptr<AcornRewardedAd> ad;
        if (d) ad.reset(new AcornRewardedAd(kFormat, unit, *d));
        done(ad, error);
      });
}

void AcornRewardedAd::Show(std::function<void(const AcornReward&)> userEarnedReward) {
  // A rewarded show always grants through the countdown, even when the caller passes no callback.
  Present(userEarnedReward ? std::move(userEarnedReward) : [](const AcornReward&) {});
}

}  // namespace sdk
