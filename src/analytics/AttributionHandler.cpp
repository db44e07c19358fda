/*
 * Turns ad revenue figures and the consent answer into records for the attribution service and
 * hands each one over at once. The two revenue methods keep no state, while the consent method
 * stores its flags and builds the options from them. Awake replaces a published handler without a
 * check.
 */
#include "analytics/AttributionHandler.h"

#include <utility>

#include "platform/sdk/AttributionService.h"

void AttributionHandler::Awake() { Instance = this; }

void AttributionHandler::SendAcornRevEvent(const sdk::AdValue& impressionData) {
  sdk::AdRevenueRecord record("acorn_sdk");
  // The division is made in single precision, as the network's value is reported.
  const float revenue = float(impressionData.Value) / 1000000.0f;
  // A Value of 2500 micros gives 0.0025 USD; widening to double keeps the single-precision
  // rounding.
  record.SetRevenue(double(revenue), "USD");
  sdk::AttributionService::TrackAdRevenue(record);
}

void AttributionHandler::SendOakRevEvent(const std::string&, const sdk::AdInfo& impressionData) {
  sdk::AdRevenueRecord record("oak_mediation_sdk");
  record.SetRevenue(impressionData.Revenue, "USD");
  record.network = impressionData.NetworkName;
  record.unit = impressionData.AdFormat + "_" + impressionData.AdUnitIdentifier;
  sdk::AttributionService::TrackAdRevenue(record);
}

void AttributionHandler::AttributionUpdateOption(std::string isEurArea, char isAdsPersonalized, char isAdUserData) {
  // Only the character '1' counts as consent; a zero character or any other value is stored as 0.
  AdUserData = isAdUserData == '1' ? 1 : 0;
  AdsPersonalized = isAdsPersonalized == '1' ? 1 : 0;
  sdk::ThirdPartySharing sharing(std::nullopt);
  sharing.AddGranularOption("ads_dma", "eea", std::move(isEurArea));
  sharing.AddGranularOption("ads_dma", "ad_personalization", std::to_string(AdsPersonalized));
  sharing.AddGranularOption("ads_dma", "ad_user_data", std::to_string(AdUserData));
  sdk::AttributionService::TrackThirdPartySharing(sharing);
}

void AttributionHandler::Describe(engine::TypeBuilder<AttributionHandler>&) {}

RG_COMPONENT(AttributionHandler)
