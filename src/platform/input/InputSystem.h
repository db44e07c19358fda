#pragma once
// The engine subsystem that advances the input state at the start of each frame
// from one input source (the window's events, or a headless touch script).
#include <functional>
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
  // Receives the source's Command events, in order; without one they are dropped.
  using CommandHandler = std::function<void(const InputEvent&)>;
  void SetCommandHandler(CommandHandler handler) { onCommand_ = std::move(handler); }

  // Clears last frame's edges, then applies the source's new events. Background and
  // Foreground events become the engine's pause notice (Engine::SetApplicationPaused)
  // when they change the application's state.
  void BeginFrame() override;

 private:
  InputSource* source_;
  std::vector<InputEvent> events_;
  CommandHandler onCommand_;
};

}  // namespace input
