#pragma once
// Reports game events and ad events to the JSON-event analytics service. A list
// of strings becomes a nested JSON parameter text: every string but the last is
// a key one level deeper, the last is the innermost value
// (["Design", "Selected_Level", "7"] gives {"Design":{"Selected_Level":"7"}}).
// Characters that JSON does not allow inside a string (a double quote, a
// backslash, control characters) are escaped; other texts go out byte for byte.
// Main thread only: the one text buffer is shared by every call.
#include <string>
#include <vector>

class JsonEvents {
 public:
  // Its names are sent as event names.
  enum class AnalyticsType { Extra = 0, GameEvents = 1 };
  // Its names are sent inside ad events; the ad placements pass these values.
  enum class AdFormat {
    Acorn_Banner = 0,
    Oak_Banner = 1,
    Acorn_SquareBanner = 2,
    Oak_MREC = 3,
    Acorn_Interstitial = 4,
    Oak_Interstitial = 5,
    Acorn_Rewarded = 6,
    Oak_Rewarded = 7,
    AppOpen = 8,
  };
  static const char* Name(AnalyticsType type);
  static const char* Name(AdFormat format);

  // Reports "GameEvents" with the list's text (when the list is not empty), then sends the buffered events.
  static void Log_Design_Event(const std::vector<std::string>& data);
  // The same as Log_Design_Event; the list's first string says which kind it is.
  static void Log_Progression_Event(const std::vector<std::string>& data);
  // Reports "Ads_Placements" with {"<format name>":"<EventName>"}, then sends the buffered events.
  static void Log_JsonEvents_Ad_Event(AdFormat AdType, const std::string& EventName);
  // Reports an event named after `type` with the list's text (when not empty); nothing is sent.
  static void ReportCustomEvent(AnalyticsType type, const std::vector<std::string>& data);

 private:
  static bool IsNullOrEmpty(const std::vector<std::string>& value) { return value.empty(); }
  static const std::string& GetJsonFromParams(const std::vector<std::string>& data);
  static std::string& stringBuilder();
};
