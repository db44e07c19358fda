#pragma once
// The engine subsystem that advances the input state at the start of each frame
// from one input source (the window's events, or a headless touch script).
#include <vector>

#include "platform/engine/Subsystem.h"
#include "platform/input/InputEvent.h"

namespace input {

class InputSystem : public engine::Subsystem {
 public:
  // `source` may be null (no input at all); it must outlive the system.
  explicit InputSystem(InputSource* source = nullptr);
  ~InputSystem() override;
  void SetSource(InputSource* source) { source_ = source; }

  // Clears last frame's edges, then applies the source's new events. Background and
  // Foreground events become the engine's pause notice (Engine::SetApplicationPaused)
  // when they change the application's state.
  void BeginFrame() override;

 private:
  InputSource* source_;
  std::vector<InputEvent> events_;
};

}  // namespace input
