#pragma once
// Stand-in for the JSON-event analytics service: events by name with a JSON
// parameter text, kept in a buffer until the game asks for them to be sent.
// The buffer is the durable analytics queue itself (service "json_events"): a
// reported event is on disk at once, and goes out when SendEvents is called (or
// at the next start, for events a run never sent).
#include <string_view>

namespace sdk {

class JsonEventsService {
 public:
  static constexpr const char* kService = "json_events";
  // Buffers an event; `parameterText` is kept byte for byte under the parameter "data".
  static void ReportEvent(std::string_view name, std::string_view parameterText);
  // Buffers an event without parameters.
  static void ReportEvent(std::string_view name);
  // Sends every buffered event.
  static void SendEvents();
};

}  // namespace sdk
