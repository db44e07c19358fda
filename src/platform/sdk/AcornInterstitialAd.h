#pragma once
// The first network's interstitial: a full-screen ad between two screens of the game.
// Loaded by unit identifier through the ad exchange; the load callback gets the
// ad or an error (never both).
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/sdk/AcornFullScreenAd.h"

namespace sdk {

class AcornInterstitialAd : public AcornFullScreenAd {
 public:
  static constexpr const char* kFormat = "interstitial";
  using LoadCallback = std::function<void(std::shared_ptr<AcornInterstitialAd> ad, std::optional<AcornAdError> error)>;

  // Loads an ad of `unit`; `done` runs later with the ad or the error.
  static void Load(const std::string& unit, const AcornAdRequest& request, LoadCallback done);
  // Shows the ad (see AcornFullScreenAd for the events).
  void Show();

 private:
  using AcornFullScreenAd::AcornFullScreenAd;
};

}  // namespace sdk
