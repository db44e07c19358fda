/*
 * Fits the shared full-screen ad code to the app-open format: Load passes the orientation along
 * and turns the answer into an ad object.
 */
#include "platform/sdk/AcornAppOpenAd.h"

#include <utility>

namespace sdk {

void AcornAppOpenAd::Load(const std::string& unit, AcornScreenOrientation orientation, const AcornAdRequest& request,
                          LoadCallback done) {
  AcornFullScreenAd::Load(
      kFormat, unit, request, {{"orientation", AcornScreenOrientationName(orientation)}},
      [unit, done = std::move(done)](const std::optional<AdDecision>& d, const std::optional<AcornAdError>& error) {
        if (!done) return;
        std::shared_ptr<AcornAppOpenAd> ad;
        // Without a decision `ad` stays null, and the callback gets it along with the error.
        if (d) ad.reset(new AcornAppOpenAd(kFormat, unit, *d));
        done(ad, error);
      });
}

void AcornAppOpenAd::Show() { Present(nullptr); }

}  // namespace sdk
