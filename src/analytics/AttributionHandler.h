#pragma once
// Reports ad revenue to the attribution service in its ad-revenue record
// (sources "acorn_sdk" and "oak_mediation_sdk", currency "USD"), and passes the
// consent answer on as data-sharing options of the partner "ads_dma".
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"
#include "platform/sdk/AdRevenueInfo.h"

class AttributionHandler : public engine::Component {
 public:
  static inline engine::Ref<AttributionHandler> Instance;  // the published handler (the last created)

  // Publishes this handler.
  void Awake() override;

  // First network: revenue = micros / 1,000,000 in single precision, in "USD".
  void SendAcornRevEvent(const sdk::AdValue& impressionData);
  // Second network: the ad info's revenue, network and "<format>_<unit>"; `adUnitId` is not used.
  void SendOakRevEvent(const std::string& adUnitId, const sdk::AdInfo& impressionData);
  // Data sharing under "ads_dma": "eea" = isEurArea, "ad_personalization" and "ad_user_data" as "1" or "0".
  void AttributionUpdateOption(std::string isEurArea, char isAdsPersonalized, char isAdUserData);

  static void Describe(engine::TypeBuilder<AttributionHandler>& t);

 private:
  int AdsPersonalized = 0;           // 1 when the last answer allows personalised ads
  int AdUserData = 0;                // 1 when the last answer allows the use of user data for ads
  [[maybe_unused]] int EurArea = 0;  // not used
};
