/*
 * Turns ad-revenue and data-sharing records into JSON params and queues them as analytics events;
 * unset optional fields leave no key behind.
 */
#include "platform/sdk/AttributionService.h"

#include <nlohmann/json.hpp>

#include "platform/sdk/AnalyticsQueue.h"

namespace sdk {

void AttributionService::TrackAdRevenue(const AdRevenueRecord& record) {
  nlohmann::json p = {{"source", record.source}, {"revenue", record.revenue}, {"currency", record.currency}};
  if (record.network) p["network"] = *record.network;
  if (record.unit) p["unit"] = *record.unit;
  AnalyticsQueue::Get().Enqueue(kService, "ad_revenue", p);
}

void AttributionService::TrackThirdPartySharing(const ThirdPartySharing& record) {
  nlohmann::json p = {{"options", nlohmann::json::object()}};
  if (record.enabled) p["enabled"] = *record.enabled;
  // Options nest by partner, then key, so a repeated partner and key pair keeps only the value
  // added last.
  for (const auto& [partner, key, value] : record.options) p["options"][partner][key] = value;
  AnalyticsQueue::Get().Enqueue(kService, "third_party_sharing", p);
}

}  // namespace sdk
