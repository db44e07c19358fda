#pragma once
// One raw input happening, in the form every input source delivers it.
// Positions are pixels with the origin at the bottom-left corner, y upward.
#include <string>
#include <vector>

#include "platform/engine/Math.h"

namespace input {

// Background / Foreground: the application left the foreground or came back to it.
// Command: a scripted player's action that is not a touch (a mission won, a
// button of the game pressed, the device's memory or connection changed); the
// input system hands it to its command handler.
enum class InputEventType { PointerDown, PointerMove, PointerUp, Axis, Background, Foreground, Command };

struct InputEvent {
  InputEventType type = InputEventType::PointerMove;
  engine::Vec2 position;           // pointer events
  float axis = 0;                  // Axis: the horizontal axis value in -1..1
  std::vector<std::string> words;  // Command: its name, then its values
};

// Something that produces input events once a frame: the window, or a script.
class InputSource {
 public:
  virtual ~InputSource() = default;
  // Appends the events that happened up to `realTime` (seconds since start).
  virtual void Poll(double realTime, std::vector<InputEvent>& out) = 0;
};

}  // namespace input
