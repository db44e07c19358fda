#pragma once
// The fill profile the ad exchange decides requests from: per network, format
// and unit identifier, how often a request fills, how long its answer takes, how
// often it times out, the error of an unfilled request, the revenue of one
// impression, and how long a shown test ad stays up. A JSON document:
//
//   {
//     "seed": 7,                                  // seeds the exchange's draws
//     "default": {"fill": 1, "latency": 0.3},     // terms of requests no rule matches
//     "rules": [                                  // the matching rule that names the
//       {"network": "Acorn", "format": "interstitial",   // most of network, format and
//        "fill": 0.5, "timeout": 0.1, "error": "NoFill"}  // unit wins (earlier on a tie)
//     ],
//     "testUnits": ["..."]                        // always fill, on top of the networks' own
//   }
//
// Terms (each optional; a rule's missing terms are the default's):
//   fill       0..1   share of requests that fill
//   latency    s      time from a request to its answer
//   timeout    0..1   share of requests that get no answer in time
//   error      name   error of an unfilled request (see AdErrorCode: "NoFill", ...)
//   revenue    >= 0   revenue of one impression in `currency` units
//   currency   text   currency code of the paid event
//   precision  name   precision of the paid value ("Estimated", ...)
//   duration   s      how long a test ad stays up before it closes itself (headless), and
//                     the countdown of a rewarded ad
//   closeAfter s      when a test ad's close button appears
// Formats are the networks' own words ("interstitial", "rewarded", "app_open", ...).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdk/AdTypes.h"

namespace sdk {

struct AdFillTerms {
  double fill = 1;
  double latency = 0.3;
  double timeout = 0;
  AdErrorCode error = AdErrorCode::NoFill;
  double revenue = 0.002;
  std::string currency = "USD";
  AdPrecision precision = AdPrecision::Estimated;
  double duration = 5;
  double closeAfter = 3;
};

struct AdFillRule {
  std::string network, format, unit;  // empty matches anything
  AdFillTerms terms;
  // True when the rule applies to the request.
  bool Matches(const std::string& network, const std::string& format, const std::string& unit) const;
  // How many of network, format and unit the rule names.
  int specificity() const;
};

class AdProfile {
 public:
  std::uint64_t seed = 1;
  AdFillTerms defaults;
  std::vector<AdFillRule> rules;
  std::vector<std::string> testUnits;

  // The built-in profile: every request fills after a short latency.
  static AdProfile Embedded();
  // Reads a profile document; nothing (with `error` naming `name` and the field) when it is bad.
  static std::optional<AdProfile> Parse(const std::string& text, const std::string& name, std::string& error);
  // Reads a profile file; nothing (with `error` naming the file and the field) when it cannot.
  static std::optional<AdProfile> LoadFile(const std::string& path, std::string& error);

  // The terms that apply to a request.
  const AdFillTerms& TermsFor(const std::string& network, const std::string& format, const std::string& unit) const;
  // The rule index those terms come from, or -1 for the defaults.
  int RuleFor(const std::string& network, const std::string& format, const std::string& unit) const;
};

}  // namespace sdk
