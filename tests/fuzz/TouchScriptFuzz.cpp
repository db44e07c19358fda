// Fuzz target: the touch-script parser. Any text must give events in time order
// that a poll delivers once each, or an error naming the script and a line and no
// events at all.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "platform/input/TouchScript.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  input::TouchScript script;
  std::string error;
  if (!script.LoadText(text, "fuzz.txt", error)) {
    if (error.rfind("fuzz.txt:", 0) != 0 || !script.events().empty()) std::abort();
    return 0;
  }
  const auto& events = script.events();
  for (std::size_t i = 1; i < events.size(); ++i)
    if (events[i].time < events[i - 1].time) std::abort();
  for (const auto& e : events)
    if (e.event.type == input::InputEventType::Axis && !(e.event.axis >= -1 && e.event.axis <= 1)) std::abort();
  std::vector<input::InputEvent> out;
  script.Poll(std::numeric_limits<double>::max(), out);
  if (out.size() != events.size() || !script.finished()) std::abort();
  return 0;
}
