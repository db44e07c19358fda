/*
 * Writes small JSON texts by hand and passes them to the JSON-event service under an event name.
 * The texts are built in one static buffer that is cleared at the start of each build, so a
 * reference returned by GetJsonFromParams holds its text only until the next build. The design and
 * ad event methods also ask the service to send what it has buffered, while ReportCustomEvent
 * leaves that to a later call.
 */
#include "analytics/JsonEvents.h"

#include <cstdio>

#include "platform/sdk/JsonEventsService.h"

namespace {

// Appends `text` as the inside of a JSON string.
void AppendEscaped(std::string& out, const std::string& text) {
  for (char ch : text) {
    // Without the cast, a UTF-8 byte above 0x7F would be negative where char is signed, pass the
    // test for values below 0x20 and be escaped as a control character.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char u[8];
          std::snprintf(u, sizeof u, "\\u%04x", unsigned(c));
          out += u;
        } else {
          out += ch;
        }
    }
  }
}

}  // namespace

const char* JsonEvents::Name(AnalyticsType type) { return type == AnalyticsType::Extra ? "Extra" : "GameEvents"; }

const char* JsonEvents::Name(AdFormat format) {
  // With no default label, a compiler can warn when a new format is missing here; a value outside
  // the enum falls through to "Unknown".
  switch (format) {
    case AdFormat::Acorn_Banner: return "Acorn_Banner";
    case AdFormat::Oak_Banner: return "Oak_Banner";
    case AdFormat::Acorn_SquareBanner: return "Acorn_SquareBanner";
    case AdFormat::Oak_MREC: return "Oak_MREC";
    case AdFormat::Acorn_Interstitial: return "Acorn_Interstitial";
    case AdFormat::Oak_Interstitial: return "Oak_Interstitial";
    case AdFormat::Acorn_Rewarded: return "Acorn_Rewarded";
    case AdFormat::Oak_Rewarded: return "Oak_Rewarded";
    case AdFormat::AppOpen: return "AppOpen";
  }
  return "Unknown";
}

std::string& JsonEvents::stringBuilder() {
  static std::string buffer;
  return buffer;
}

const std::string& JsonEvents::GetJsonFromParams(const std::vector<std::string>& data) {
  std::string& sb = stringBuilder();
  sb.clear();
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (i + 1 == data.size()) {
      sb += '"';
      AppendEscaped(sb, data[i]);
      sb += '"';
      break;
    }
    sb += "{\"";
    AppendEscaped(sb, data[i]);
    sb += "\":";
  }
  // Each key opened one brace, so size - 1 of them are closed: three strings need two. The list
  // must not be empty, since the unsigned subtraction would wrap to a huge count; callers test
  // IsNullOrEmpty first.
  sb.append(data.size() - 1, '}');
  return sb;
}

void JsonEvents::Log_Design_Event(const std::vector<std::string>& data) {
  if (!IsNullOrEmpty(data))
    sdk::JsonEventsService::ReportEvent(Name(AnalyticsType::GameEvents), GetJsonFromParams(data));
  // Outside the condition, so an empty list reports nothing but still sends events that
  // ReportCustomEvent buffered earlier.
  sdk::JsonEventsService::SendEvents();
}

void JsonEvents::Log_Progression_Event(const std::vector<std::string>& data) { Log_Design_Event(data); }

void JsonEvents::Log_JsonEvents_Ad_Event(AdFormat AdType, const std::string& EventName) {
  std::string& sb = stringBuilder();
  sb.clear();
  sb += "{\"";
  // The name needs no escaping, because Name returns fixed texts without quotes or backslashes.
  sb += Name(AdType);
  sb += "\":\"";
  AppendEscaped(sb, EventName);
  sb += "\"}";
  sdk::JsonEventsService::ReportEvent("Ads_Placements", sb);
  sdk::JsonEventsService::SendEvents();
}

void JsonEvents::ReportCustomEvent(AnalyticsType type, const std::vector<std::string>& data) {
  if (IsNullOrEmpty(data)) return;
  sdk::JsonEventsService::ReportEvent(Name(type), GetJsonFromParams(data));
}
