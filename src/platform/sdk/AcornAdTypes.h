#pragma once
// The small values of the first ad network's SDK stand-in: load and show
// errors, paid-event values, rewards, the request configuration, the
// initialisation status, the application state and the screen orientation.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/sdk/AdTypes.h"

namespace sdk {

// Why a load or a show failed.
struct AcornAdError {
  AdErrorCode code = AdErrorCode::InternalError;
  std::string message;
  const std::string& GetMessage() const { return message; }
  AdErrorCode GetCode() const { return code; }
};

// The value of a paid event: an amount in micro-units of the currency.
struct AcornAdValue {
  std::int64_t Value = 0;    // micro-units: 1500000 is 1.5
  std::string CurrencyCode;  // "USD", ...
  AdPrecision Precision = AdPrecision::Unknown;
};

// What a rewarded ad grants when its countdown ends.
struct AcornReward {
  std::string Type = "reward";
  double Amount = 1;
};

// Installed once for every later request.
struct AcornRequestConfiguration {
  static constexpr int kChildDirectedUnspecified = -1, kChildDirectedFalse = 0, kChildDirectedTrue = 1;
  int TagForChildDirectedTreatment = kChildDirectedUnspecified;
  std::vector<std::string> TestDeviceIds;
};

// Reported to the initialisation callback: each adapter's readiness.
struct AcornInitializationStatus {
  std::map<std::string, bool> adapters;
};

// What the application-state notice reports.
enum class AcornAppState { Background = 0, Foreground = 1 };
// "Background" or "Foreground".
const char* AcornAppStateName(AcornAppState state);

// The screen orientation an app-open ad is loaded for.
enum class AcornScreenOrientation { Portrait, Landscape };
const char* AcornScreenOrientationName(AcornScreenOrientation o);

}  // namespace sdk
