#pragma once
// The desktop window: an SDL2 window with an OpenGL 3.3 core context. It turns
// SDL's events into WindowEvents (positions in pixels, origin bottom-left) and
// keeps Screen's size in step with the window's.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Math.h"

namespace render {

// Background: the window lost focus or was minimised; Foreground: it got focus back or was restored.
enum class WindowEventType {
  Quit,
  Resized,
  PointerDown,
  PointerUp,
  PointerMove,
  KeyDown,
  KeyUp,
  Background,
  Foreground
};
enum class Key { Other, Left, Right, A, D, Escape, F9, F10 };

struct WindowEvent {
  WindowEventType type = WindowEventType::PointerMove;
  engine::Vec2 position;      // pointer events
  Key key = Key::Other;       // key events
  int width = 0, height = 0;  // Resized
};

class Window {
 public:
  // Opens a window; null (with the reason in `error`) when no display or GL 3.3
  // context is available.
  static std::unique_ptr<Window> Open(const std::string& title, int width, int height, std::string& error);
  ~Window();

  // Every event since the last call; resizes update Screen.
  std::vector<WindowEvent> PollEvents();
  // Queues a synthetic mouse event through SDL's own queue, as if the mouse did it
  // (scripted input in a window, window tests).
  void InjectPointer(WindowEventType type, engine::Vec2 position);
  // Shows the drawn frame.
  void Swap();
  // Changes the window's size (Screen follows with the next events).
  void Resize(int width, int height);
  int width() const;
  int height() const;

 private:
  Window() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace render
