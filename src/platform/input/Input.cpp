/*
 * Folds input events into one pointer-and-axis state per engine, which the getters read. NewFrame
 * must run before a frame's events are applied, because it clears the one-frame edges that Apply
 * sets. The two UI flags are set from outside; NewFrame ends only the consumed one.
 */
#include "platform/input/Input.h"

#include "platform/engine/Services.h"
#include "platform/input/InputEvent.h"

namespace input {

namespace {
// The pointer's state: one per engine.
struct State {
  bool held = false, down = false, up = false;
  engine::Vec2 position;
  float axis = 0;
  bool overUI = false, consumedByUI = false;
};
State& S() { return engine::Services::Current().Get<State>(); }
}  // namespace

bool Input::GetMouseButtonDown(int button) { return button == 0 && S().down; }
bool Input::GetMouseButton(int button) { return button == 0 && S().held; }
bool Input::GetMouseButtonUp(int button) { return button == 0 && S().up; }
engine::Vec2 Input::mousePosition() { return S().position; }
int Input::touchCount() { return S().held ? 1 : 0; }
float Input::GetAxis(std::string_view name) { return name == "Horizontal" ? S().axis : 0.0f; }
bool Input::pointerOverUI() { return S().overUI; }
bool Input::pointerConsumedByUI() { return S().consumedByUI; }

void Input::Apply(const InputEvent& e) {
  State& s = S();
  switch (e.type) {
    case InputEventType::PointerDown:
      s.position = e.position;
      // A repeated down while held moves the pointer but reports no second press; the release
      // below is guarded the same way.
      if (!s.held) s.down = true;
      s.held = true;
      break;
    case InputEventType::PointerMove: s.position = e.position; break;
    case InputEventType::PointerUp:
      s.position = e.position;
      if (s.held) s.up = true;
      s.held = false;
      break;
    // The value holds across frames until the next axis event or a reset.
    case InputEventType::Axis: s.axis = engine::Clamp(e.axis, -1.0f, 1.0f); break;
    case InputEventType::Background:
    case InputEventType::Foreground:
    case InputEventType::Command: break;  // handled by the input system
  }
}

void Input::NewFrame() {
  State& s = S();
  // A press that ended last frame no longer belongs to the UI.
  if (!s.held && !s.down) s.consumedByUI = false;
  // This must follow the test above, which needs last frame's down edge: a press and release
  // within one frame keeps its consumed mark for one more frame.
  s.down = s.up = false;
}

void Input::SetPointerOverUI(bool over) { S().overUI = over; }
void Input::SetPointerConsumedByUI(bool consumed) { S().consumedByUI = consumed; }
void Input::Reset() { S() = State{}; }

}  // namespace input
