#pragma once
// The input state the game reads: the primary pointer (the mouse, or the first
// touch) and the horizontal axis. Read from anywhere on the main thread.
// Each engine has its own state (a service, see engine/Services.h).
//
// The state changes once a frame, at Subsystem::BeginFrame of InputSystem: the
// events its source produced since the last frame are applied in order, so a
// press and a release in the same frame still report "went down" and "went up".
// Pointer positions are pixels, origin bottom-left, y upward.
//
// UI precedence: the UI system marks a press that lands on an interactive UI
// element (a button, a scroll bar) as consumed; world touch handlers ask
// pointerConsumedByUI() and leave such a touch alone. The raw state stays
// readable because UI-driven code (a dragged scroll bar) needs it.
#include <string_view>

#include "platform/engine/Math.h"

namespace input {

class Input {
 public:
  // The pointer went down this frame (button 0 is the primary touch).
  static bool GetMouseButtonDown(int button);
  // The pointer is held.
  static bool GetMouseButton(int button);
  // The pointer went up this frame.
  static bool GetMouseButtonUp(int button);
  // The pointer position in pixels (origin bottom-left).
  static engine::Vec2 mousePosition();
  // Number of touches held (0 or 1: the mouse counts as the first touch).
  static int touchCount();
  // "Horizontal": left/right arrows and A/D, or the script's axis; -1..1. Other names read 0.
  static float GetAxis(std::string_view name);
  static float GetAxisRaw(std::string_view name) { return GetAxis(name); }

  // The pointer is over an interactive UI element this frame.
  static bool pointerOverUI();
  // The current (or just released) press began on an interactive UI element.
  static bool pointerConsumedByUI();

  // --- Fed by the input and UI systems (and tests). ---
  // Applies one event to the state of the current frame.
  static void Apply(const struct InputEvent& e);
  // Starts a new frame: clears the went-down / went-up edges.
  static void NewFrame();
  static void SetPointerOverUI(bool over);
  static void SetPointerConsumedByUI(bool consumed);
  // Back to nothing held, pointer at the origin, axis 0.
  static void Reset();
};

}  // namespace input
