#pragma once
// Names shared by the ad stand-ins and the ad exchange behind them: why a load
// or a show failed, and how precise a paid value is. Each has one text name, used
// in profiles, on the wire to the ad server and in the trace.
#include <optional>
#include <string>
#include <string_view>

namespace sdk {

enum class AdErrorCode {
  None,
  NoFill,          // the exchange had no ad for the request
  NetworkError,    // the exchange could not be reached
  Timeout,         // no answer within the request's time limit
  InvalidRequest,  // the request could not be served as made (empty unit, SDK not started)
  InternalError,   // the exchange answered with something unusable
  AdAlreadyUsed,   // a show of an ad that was shown or released before
  AdShowing,       // a show while another full-screen ad is on screen
};

// "NoFill", "Timeout", ...; "None" for None.
const char* AdErrorCodeName(AdErrorCode code);
// The code of a name; nothing for an unknown name.
std::optional<AdErrorCode> AdErrorCodeFromName(std::string_view name);

enum class AdPrecision { Unknown, Estimated, PublisherProvided, Precise };

const char* AdPrecisionName(AdPrecision precision);
std::optional<AdPrecision> AdPrecisionFromName(std::string_view name);

}  // namespace sdk
