#include "platform/input/TouchScript.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace input {

bool TouchScript::LoadFile(const std::string& path, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read input script " + path;
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return LoadText(ss.str(), path, error);
}

bool TouchScript::LoadText(const std::string& text, const std::string& name, std::string& error) {
  std::vector<ScriptedEvent> parsed;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  double last = 0;
  while (std::getline(lines, line)) {
    ++number;
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string kind;
    ScriptedEvent ev;
    if (!(words >> ev.time)) {
      if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
      error = name + ":" + std::to_string(number) + ": expected a time in seconds";
      return false;
    }
    if (!(words >> kind)) {
      error = name + ":" + std::to_string(number) + ": expected down, move, up or axis";
      return false;
    }
    bool ok = true;
    if (kind == "down" || kind == "move") {
      ev.event.type = kind == "down" ? InputEventType::PointerDown : InputEventType::PointerMove;
      ok = bool(words >> ev.event.position.x >> ev.event.position.y);
    } else if (kind == "up") {
      ev.event.type = InputEventType::PointerUp;
      float x, y;
      if (words >> x) {
        ok = bool(words >> y);
        ev.event.position = {x, y};
      } else if (!parsed.empty()) {
        // Without a position, released where the pointer last was.
        for (auto it = parsed.rbegin(); it != parsed.rend(); ++it)
          if (it->event.type != InputEventType::Axis && it->event.type != InputEventType::Background &&
              it->event.type != InputEventType::Foreground) {
            ev.event.position = it->event.position;
            break;
          }
      }
    } else if (kind == "axis") {
      ev.event.type = InputEventType::Axis;
      ok = bool(words >> ev.event.axis) && ev.event.axis >= -1 && ev.event.axis <= 1;
    } else if (kind == "background" || kind == "foreground") {
      ev.event.type = kind == "background" ? InputEventType::Background : InputEventType::Foreground;
    } else {
      error = name + ":" + std::to_string(number) + ": unknown event \"" + kind + "\"";
      return false;
    }
    if (!ok) {
      error = name + ":" + std::to_string(number) + ": bad values for " + kind;
      return false;
    }
    if (ev.time < last || ev.time < 0) {
      error = name + ":" + std::to_string(number) + ": times must not decrease";
      return false;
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
