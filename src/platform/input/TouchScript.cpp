#include "platform/input/TouchScript.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <sstream>
#include <string_view>

#include "platform/engine/TextFile.h"

namespace input {

namespace {

// A whole word as a finite number; false for "soon", "0.1s", "nan" or "inf".
bool ReadNumber(const std::string& word, double& out) {
  if (word.empty()) return false;
  char* end = nullptr;
  out = std::strtod(word.c_str(), &end);
  return *end == 0 && std::isfinite(out);
}

// A number in seconds as written back in messages: "0.5", "-5", "1.25".
std::string Seconds(double t) {
  std::ostringstream s;
  s << t;
  return s.str();
}

}  // namespace

bool TouchScript::LoadFile(const std::string& path, std::string& error) {
  std::string text;
  if (error = engine::TextFile::Read(path, kMaxFileBytes, "input script", text); !error.empty()) return false;
  return LoadText(text, path, error);
}

bool TouchScript::LoadText(const std::string& text, const std::string& name, std::string& error) {
  std::vector<ScriptedEvent> parsed;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  double last = 0;
  // The error for the current line: where it is, then what is wrong with it
  // (built only when a line fails, not once per line).
  auto fail = [&](std::initializer_list<std::string_view> what) {
    error = name + ":" + std::to_string(number) + ": ";
    for (std::string_view part : what) error += part;
    return false;
  };
  while (std::getline(lines, line)) {
    ++number;
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string word;
    if (!(words >> word)) continue;  // blank or comment only
    ScriptedEvent ev;
    if (!ReadNumber(word, ev.time)) {
      return fail({"expected a time in seconds, got \"", word, "\""});
    }
    if (ev.time < 0) {
      return fail({"times count from the start and cannot be negative, got ", Seconds(ev.time)});
    }
    if (ev.time < last) {
      return fail({"times must not decrease (", Seconds(ev.time), " after ", Seconds(last), ")"});
    }
    std::string kind;
    if (!(words >> kind)) {
      return fail({"expected down, move, up, axis, background or foreground after the time"});
    }
    std::vector<std::string> fields;
    while (words >> word) fields.push_back(word);
    // How many numbers each event takes (down and move a position, up an optional
    // one, axis a value), and its form for messages.
    std::size_t least = 0, most = 2;
    const char* form = "";
    if (kind == "down" || kind == "move") {
      ev.event.type = kind == "down" ? InputEventType::PointerDown : InputEventType::PointerMove;
      least = 2;
      form = kind == "down" ? "down x y" : "move x y";
    } else if (kind == "up") {
      ev.event.type = InputEventType::PointerUp;
      form = "up [x y]";
    } else if (kind == "axis") {
      ev.event.type = InputEventType::Axis;
      least = most = 1;
      form = "axis v (v from -1 to 1)";
    } else if (kind == "background" || kind == "foreground") {
      ev.event.type = kind == "background" ? InputEventType::Background : InputEventType::Foreground;
      most = 0;
      form = kind == "background" ? "background" : "foreground";
    } else {
      return fail({"unknown event \"", kind, "\" (expected down, move, up, axis, background or foreground)"});
    }
    if (fields.size() > most) {
      return fail({"unexpected \"", fields[most], "\" after the event (expected ", form, ", one event per line)"});
    }
    std::vector<double> values;
    for (const std::string& f : fields)
      if (double v; ReadNumber(f, v)) values.push_back(v);
    const bool ok = values.size() == fields.size() && values.size() >= least && (kind != "up" || values.size() != 1) &&
                    (kind != "axis" || (values[0] >= -1 && values[0] <= 1));
    if (!ok) {
      return fail({"bad values for ", kind, " (expected ", form, ")"});
    }
    if (kind == "axis") {
      ev.event.axis = float(values[0]);
    } else if (values.size() == 2) {
      ev.event.position = {float(values[0]), float(values[1])};
    } else if (kind == "up") {
      // Up without a position: released where the pointer last was.
      for (auto it = parsed.rbegin(); it != parsed.rend(); ++it)
        if (it->event.type == InputEventType::PointerDown || it->event.type == InputEventType::PointerMove ||
            it->event.type == InputEventType::PointerUp) {
          ev.event.position = it->event.position;
          break;
        }
    }
    last = ev.time;
    parsed.push_back(ev);
  }
  events_ = std::move(parsed);
  next_ = 0;
  return true;
}

void TouchScript::Add(double time, InputEvent e) {
  auto at = std::upper_bound(events_.begin() + long(next_), events_.end(), time,
                             [](double t, const ScriptedEvent& s) { return t < s.time; });
  events_.insert(at, ScriptedEvent{time, e});
}

void TouchScript::Poll(double realTime, std::vector<InputEvent>& out) {
  // A small tolerance so an event at exactly a frame's time lands in that frame.
  while (next_ < events_.size() && events_[next_].time <= realTime + 1e-6) out.push_back(events_[next_++].event);
}

}  // namespace input
