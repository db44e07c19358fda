/*
 * Fills the caller's list with input events gathered from an optional script and the window. The
 * script is polled first: its pointer events are injected into the window, while its other kinds
 * go straight to the list, ahead of the window's. The window's queue is then drained and
 * translated, with key state kept between polls to work out the axis.
 */
#include "platform/ui/WindowInput.h"

namespace ui {

void WindowInput::Poll(double realTime, std::vector<input::InputEvent>& out) {
  if (script_) {
    std::vector<input::InputEvent> scripted;
    script_->Poll(realTime, scripted);
    for (const auto& e : scripted) {
      if (e.type == input::InputEventType::Axis || e.type == input::InputEventType::Background ||
          e.type == input::InputEventType::Foreground || e.type == input::InputEventType::Command)
        out.push_back(e);
      else
        window_.InjectPointer(e.type == input::InputEventType::PointerDown ? render::WindowEventType::PointerDown
                              : e.type == input::InputEventType::PointerUp ? render::WindowEventType::PointerUp
                                                                           : render::WindowEventType::PointerMove,
                              e.position);
    }
  }
  // Must follow the script block, so that pointer events injected there can be picked up in this
  // same poll.
  for (const render::WindowEvent& w : window_.PollEvents()) {
    input::InputEvent e;
    e.position = w.position;
    switch (w.type) {
      // This continue moves on to the next window event, so Quit sets the flag without adding an
      // input event.
      case render::WindowEventType::Quit: quit = true; continue;
      case render::WindowEventType::PointerDown: e.type = input::InputEventType::PointerDown; break;
      case render::WindowEventType::PointerUp: e.type = input::InputEventType::PointerUp; break;
      case render::WindowEventType::PointerMove: e.type = input::InputEventType::PointerMove; break;
      case render::WindowEventType::Background: e.type = input::InputEventType::Background; break;
      case render::WindowEventType::Foreground: e.type = input::InputEventType::Foreground; break;
      case render::WindowEventType::KeyDown:
      case render::WindowEventType::KeyUp: {
        const bool down = w.type == render::WindowEventType::KeyDown;
        if (w.key == render::Key::Escape && down) quit = true;
        if (down && onKeyDown) onKeyDown(w.key);
        if (w.key == render::Key::Left || w.key == render::Key::A) left_ = down;
        if (w.key == render::Key::Right || w.key == render::Key::D) right_ = down;
        e.type = input::InputEventType::Axis;
        // Left alone gives 0 - 1 = -1, right alone gives 1, and both held cancel out to 0.
        e.axis = float(int(right_) - int(left_));
        break;
      }
      default: continue;
    }
    out.push_back(e);
  }
}

}  // namespace ui
