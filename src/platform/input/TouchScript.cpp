/*
 * Parses a line-based script into events sorted by time and releases them as the clock passes.
 * Loading checks the whole text before it replaces the current events, so a failed load changes
 * nothing but the error. The index next_ divides the delivered events from the pending ones: Poll
 * advances it, Add inserts only behind it, and a successful load returns it to zero.
 */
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
  // strtod consumes nothing from an empty word and leaves end at its terminator, which the test
  // below would accept as 0.
  if (word.empty()) return false;
  char* end = nullptr;
  out = std::strtod(word.c_str(), &end);
  // Overflow such as "1e999" comes back infinite and is refused here. Note that out has been
  // written even when the result is false.
  return *end == 0 && std::isfinite(out);
}

// The player's actions beyond touches, with their values' form for messages.
struct Command {
  const char* name;
  std::size_t values;
  const char* form;
};
// The count drives the general check in CheckCommand; limits on the values themselves are coded
// there by name. A new entry also belongs in LoadText's "unknown event" message, which lists the
// names by hand.
constexpr Command kCommands[] = {
    {"win", 0, "win"},
    {"restart", 0, "restart"},
    {"character-panel", 0, "character-panel"},
    {"rewarded", 1, "rewarded Hint|TryCarVideo"},
    {"press", 1, "press OPERATION"},
    {"ram", 2, "ram TOTAL FREE (MB)"},
    {"offline", 0, "offline"},
    {"online", 0, "online"},
    {"remove-ads", 1, "remove-ads 0|1"},
};

const Command* FindCommand(const std::string& name) {
  for (const Command& c : kCommands)
    if (name == c.name) return &c;
  return nullptr;
}

// Why the values do not fit the command, or empty.
std::string CheckCommand(const Command& c, const std::vector<std::string>& values) {
  const std::string name = c.name;
  const std::string expected = " (expected " + std::string(c.form) + ")";
  if (values.size() > c.values)
    return "unexpected \"" + values[c.values] + "\" after the event (expected " + c.form + ", one event per line)";
  // Past this line the number of values matches the table exactly, so the checks below can index
  // them directly.
  if (values.size() < c.values) return "bad values for " + name + expected;
  double total = 0, free = 0;
  if (name == "ram" && (!ReadNumber(values[0], total) || !ReadNumber(values[1], free) || total < 0 || free < 0))
    return "bad values for ram" + expected;
  if (name == "remove-ads" && values[0] != "0" && values[0] != "1") return "bad values for remove-ads" + expected;
  if (name == "rewarded" && values[0] != "Hint" && values[0] != "TryCarVideo")
    return "rewarded: the game has a button for Hint (the HINT button) and TryCarVideo (the reward screen's CLAIM), "
           "not \"" +
           values[0] + "\"";
  return {};
}

// A number in seconds as written back in messages: "0.5", "-5", "1.25".
std::string Seconds(double t) {
  // Stream formatting drops trailing zeros, where std::to_string would give "0.500000"; it keeps
  // six significant digits.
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
  // Events collect here and are moved into the script only after the last line passes.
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
    // The cut happens before splitting, so a '#' inside a word also starts a comment.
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
    // Equal times are allowed and keep their order in the text. Poll relies on this sorting, since
    // it stops at the first event that is not yet due.
    if (ev.time < last) {
      return fail({"times must not decrease (", Seconds(ev.time), " after ", Seconds(last), ")"});
    }
    std::string kind;
    if (!(words >> kind)) {
      return fail({"expected an event after the time (down, move, up, axis, background, foreground or a command)"});
    }
    std::vector<std::string> fields;
    while (words >> word) fields.push_back(word);
    // Commands are matched first and keep their values as text: "2 ram 2048 512" yields the words
    // ram, 2048 and 512.
    if (const Command* c = FindCommand(kind)) {
      if (std::string why = CheckCommand(*c, fields); !why.empty()) {
        return fail({why});
      }
      ev.event.type = InputEventType::Command;
      ev.event.words.push_back(kind);
      ev.event.words.insert(ev.event.words.end(), fields.begin(), fields.end());
      // The continue below skips the end of the loop, so the time for the order check has to be
      // stored here as well.
      last = ev.time;
      parsed.push_back(ev);
      continue;
    }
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
      return fail({"unknown event \"", kind,
                   "\" (expected down, move, up, axis, background, foreground, win, restart, character-panel, "
                   "rewarded, press, ram, offline, online or remove-ads)"});
    }
    // fields[most] is the first surplus word: "move 1 2 3" complains about "3".
    if (fields.size() > most) {
      return fail({"unexpected \"", fields[most], "\" after the event (expected ", form, ", one event per line)"});
    }
    // Words that are not numbers are left out, and the size comparison below then exposes them:
    // "move 10 x" has two fields but one value.
    std::vector<double> values;
    for (const std::string& f : fields)
      if (double v; ReadNumber(f, v)) values.push_back(v);
    // The count is tested before values[0] is read, so an axis without a value fails here instead
    // of indexing an empty vector. A lone number after up is refused because a position needs
    // both.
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
          // After "0 down 5 6", a plain "1 up" gets 5, 6. This matters because Input::Apply takes
          // the position from the release too. With no earlier pointer event the default position
          // stays.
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
  // The search starts at the pending events, so a time already passed goes to the front and is
  // delivered by the next Poll. Among equal times the new event goes last: adding 2 to 1, 2, 3
  // puts it just before 3.
  auto at = std::upper_bound(events_.begin() + long(next_), events_.end(), time,
                             [](double t, const ScriptedEvent& s) { return t < s.time; });
  events_.insert(at, ScriptedEvent{time, e});
}

// Delivers everything due in one call, in order, so a long frame catches up. With the tolerance,
// an event at 0.5 is released at 0.4999995.
void TouchScript::Poll(double realTime, std::vector<InputEvent>& out) {
  // A small tolerance so an event at exactly a frame's time lands in that frame.
  while (next_ < events_.size() && events_[next_].time <= realTime + 1e-6) out.push_back(events_[next_++].event);
}

}  // namespace input
