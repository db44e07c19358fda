#pragma once
// The window as an input source: its pointer, focus and key events become input
// events (Left/A and Right/D drive the horizontal axis, Esc asks to quit), and a
// touch script's pointer events are pushed through the window's own queue so they
// meet the UI exactly as a real pointer does.
#include <functional>
#include <vector>

#include "platform/input/InputEvent.h"
#include "platform/input/TouchScript.h"
#include "platform/render/Window.h"

namespace ui {

class WindowInput : public input::InputSource {
 public:
  // `script` may be null (no touch script, no autoplay).
  WindowInput(render::Window& w, input::InputSource* script) : window_(w), script_(script) {}
  void Poll(double realTime, std::vector<input::InputEvent>& out) override;
  // Set once the window was closed or Esc was pressed.
  bool quit = false;
  // Called for every key pressed (the program binds its own keys, such as the
  // overlays of the ad stand-ins, here).
  std::function<void(render::Key)> onKeyDown;

 private:
  render::Window& window_;
  input::InputSource* script_;
  bool left_ = false, right_ = false;
};

}  // namespace ui
