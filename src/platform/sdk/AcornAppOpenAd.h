#pragma once
// The first network's app-open ad: a full-screen ad shown when the user comes back to the app.
// Loaded by unit identifier through the ad exchange; the load callback gets the
// ad or an error (never both).
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/sdk/AcornFullScreenAd.h"

namespace sdk {

class AcornAppOpenAd : public AcornFullScreenAd {
 public:
  static constexpr const char* kFormat = "app_open";
  using LoadCallback = std::function<void(std::shared_ptr<AcornAppOpenAd> ad, std::optional<AcornAdError> error)>;

  // Loads an ad of `unit` for `orientation`; `done` runs later with the ad or the error.
  static void Load(const std::string& unit, AcornScreenOrientation orientation, const AcornAdRequest& request,
                   LoadCallback done);
  // Shows the ad (see AcornFullScreenAd for the events).
  void Show();

 private:
  using AcornFullScreenAd::AcornFullScreenAd;
};

}  // namespace sdk
