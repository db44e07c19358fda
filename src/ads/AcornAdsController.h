#pragma once
// The first ad network's controller (network tag "Acorn"). For now it holds the
// application identifier and the unit-identifier lists that the remote settings
// apply step fills; loading, showing and rotation build on these lists.
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"

class AcornAdsController : public engine::Component {
 public:
  std::string Acorn_App_Id;                                  // the network's application identifier (scene)
  std::vector<std::string> Acorn_Banner_Ids{3};              // banner units, tried in index order
  int currentBanner = 0;                                     // cursor into Acorn_Banner_Ids
  std::vector<std::string> Acorn_SquareBanner_Ids{3};        // square-banner units
  int currentSquareBanner = 0;                               // cursor into Acorn_SquareBanner_Ids
  std::vector<std::string> Acorn_Interstitial_Id{3};         // interstitial units (scene: at least 3)
  int currentInterstitialId = 0;                             // cursor into Acorn_Interstitial_Id
  std::vector<std::string> Acorn_Rewarded_Id{3};             // rewarded units (scene: at least 3)
  int currentRewardedId = 0;                                 // cursor into Acorn_Rewarded_Id
  std::vector<std::string> Acorn_AppOpen_Id{1};              // app-open units (scene: at least 1)
  int currentAppOpenId = 0;                                  // cursor into Acorn_AppOpen_Id

  // Field table for scene data.
  static void Describe(engine::TypeBuilder<AcornAdsController>& t);
};
