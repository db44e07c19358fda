#pragma once
// The second ad network's controller (network tag "OAK"). For now it holds the
// SDK key and the four unit identifiers that every remote settings apply
// overwrites; the formats build on these fields.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"

class OakMediationController : public engine::Component {
 public:
  std::string OakSdkKey;             // SDK key given to the network at start (build setting)
  std::string BannerAdUnitId;        // banner unit
  std::string InterstitialAdUnitId;  // interstitial unit
  std::string RewardedAdUnitId;      // rewarded unit
  std::string MRecAdUnitId;          // square-banner (medium rectangle) unit

  // Field table for scene data.
  static void Describe(engine::TypeBuilder<OakMediationController>& t);
};
