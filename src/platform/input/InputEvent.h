#pragma once
// One raw input happening, in the form every input source delivers it.
// Positions are pixels with the origin at the bottom-left corner, y upward.
#include <vector>

#include "platform/engine/Math.h"

namespace input {

// Background / Foreground: the application left the foreground or came back to it.
enum class InputEventType { PointerDown, PointerMove, PointerUp, Axis, Background, Foreground };

struct InputEvent {
  InputEventType type = InputEventType::PointerMove;
  engine::Vec2 position;  // pointer events
  float axis = 0;         // Axis: the horizontal axis value in -1..1
};

// Something that produces input events once a frame: the window, or a script.
class InputSource {
 public:
  virtual ~InputSource() = default;
  // Appends the events that happened up to `realTime` (seconds since start).
  virtual void Poll(double realTime, std::vector<InputEvent>& out) = 0;
};

}  // namespace input
