#pragma once
// A headless touch script: input events at given real times, for headless runs
// and tests. Text format, one event per line, '#' starts a comment:
//
//   <seconds> down <x> <y>      the primary touch goes down at pixel (x, y)
//   <seconds> move <x> <y>      it moves (held or not)
//   <seconds> up [<x> <y>]      it is released (without x y: where it last was)
//   <seconds> axis <value>      the horizontal axis becomes value (-1..1)
//   <seconds> background        the application leaves the foreground
//   <seconds> foreground        it comes back
//
// Commands: the player's actions that are not touches, played by the game's own
// flow and buttons (Command events; the program's command handler plays them):
//
//   <seconds> win               the mission's quota of characters dies: the mission is won
//   <seconds> restart           the SETTINGS button, then its restart button
//   <seconds> character-panel   the CHARACTERS button (the character panel opens)
//   <seconds> rewarded Hint     the HINT button (the first hint is free, later ones a rewarded ad)
//   <seconds> rewarded TryCarVideo   the reward screen's CLAIM button
//   <seconds> press OPERATION   the shown button whose click calls OPERATION (e.g. OpenRewardScreen)
//   <seconds> ram TOTAL FREE    the device reports this total and free memory (MB) from now on
//   <seconds> offline, online   the device loses or regains its connection
//   <seconds> remove-ads 0|1    the stored "RemoveAds" of the purchase that removes ads
//
// Pixels count from the bottom-left corner of the screen (x to the right, y up),
// as the engine's screen coordinates do. Times are seconds of the engine's real
// clock from the start of the run; they start at 0 and must not decrease. A line
// that does not parse, or carries a field too many, is an error naming the file
// and the line; the script then holds no events.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/input/InputEvent.h"

namespace input {

struct ScriptedEvent {
  double time = 0;
  InputEvent event;
};

class TouchScript : public InputSource {
 public:
  // Longest script file read (a script is a few lines per second of play).
  static constexpr std::size_t kMaxFileBytes = 16u << 20;

  TouchScript() = default;
  explicit TouchScript(std::vector<ScriptedEvent> events) : events_(std::move(events)) {}

  // Reads a script file; false (error text set, nothing logged) when it is
  // missing, a folder, larger than kMaxFileBytes, unreadable, or a line is bad.
  bool LoadFile(const std::string& path, std::string& error);
  // Reads script text; `name` names it in errors.
  bool LoadText(const std::string& text, const std::string& name, std::string& error);
  // Adds one event (times need not be sorted; they are kept in time order).
  void Add(double time, InputEvent e);

  // Delivers every event due by `realTime` not yet delivered.
  void Poll(double realTime, std::vector<InputEvent>& out) override;
  const std::vector<ScriptedEvent>& events() const { return events_; }
  bool finished() const { return next_ >= events_.size(); }

 private:
  std::vector<ScriptedEvent> events_;
  std::size_t next_ = 0;
};

}  // namespace input
