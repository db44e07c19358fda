#pragma once
// What the two ad networks report with a paid impression: the first network's
// paid-event value (in micros of its currency) and the second network's ad info.
#include <cstdint>
#include <string>

namespace sdk {

// The first network's paid-event value.
struct AdValue {
  std::int64_t Value = 0;    // revenue in micros
  std::string CurrencyCode;  // the currency of Value
  int Precision = 0;         // how exact the value is (estimated, publisher-provided, precise)
};

// The second network's information about a shown ad.
struct AdInfo {
  std::string AdUnitIdentifier;
  std::string AdFormat;     // e.g. "INTER", "BANNER", "REWARDED", "MREC"
  std::string NetworkName;  // the network that served the ad
  std::string Placement;
  double Revenue = 0;  // in dollars
};

}  // namespace sdk
