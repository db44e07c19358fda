#pragma once
// Stand-in for the attribution service: ad-revenue records and data-sharing
// records with granular options. Each tracked record goes to the durable
// analytics queue under the service name "attribution":
//   ad revenue    name "ad_revenue";          params {"source", "revenue", "currency"[, "network"][, "unit"]}
//   data sharing  name "third_party_sharing"; params {["enabled",] "options": {partner: {key: value}}}
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace sdk {

// One ad-revenue record.
struct AdRevenueRecord {
  std::string source;
  double revenue = 0;
  std::string currency;
  std::optional<std::string> network;  // the network that served the ad, when known
  std::optional<std::string> unit;     // the ad unit, when known

  AdRevenueRecord(std::string source_) : source(std::move(source_)) {}
  void SetRevenue(double amount, std::string currencyCode) {
    revenue = amount;
    currency = std::move(currencyCode);
  }
};

// One data-sharing record: an enabled state (or none) and options per partner.
struct ThirdPartySharing {
  std::optional<bool> enabled;
  std::vector<std::tuple<std::string, std::string, std::string>> options;  // partner, key, value

  explicit ThirdPartySharing(std::optional<bool> isEnabled) : enabled(isEnabled) {}
  void AddGranularOption(std::string partner, std::string key, std::string value) {
    options.emplace_back(std::move(partner), std::move(key), std::move(value));
  }
};

class AttributionService {
 public:
  static constexpr const char* kService = "attribution";
  static void TrackAdRevenue(const AdRevenueRecord& record);
  static void TrackThirdPartySharing(const ThirdPartySharing& record);
};

}  // namespace sdk
