/*
 * Turns a filled decision into an interstitial for the load callback, and shows it without a
 * reward.
 */
#include "platform/sdk/AcornInterstitialAd.h"

#include <utility>

namespace sdk {

void AcornInterstitialAd::Load(const std::string& unit, const AcornAdRequest& request, LoadCallback done) {
  AcornFullScreenAd::Load(
      kFormat, unit, request, nlohmann::json::object(),
      [unit, done = std::move(done)](const std::optional<AdDecision>& d, const std::optional<AcornAdError>& error) {
        if (!done) return;
        std::shared_ptr<AcornInterstitialAd> ad;
        // The inherited constructor is not public, so make_shared could not call it.
        if (d) ad.reset(new AcornInterstitialAd(kFormat, unit, *d));
        done(ad, error);
      });
}

void AcornInterstitialAd::Show() { Present(nullptr); }

}  // namespace sdk
