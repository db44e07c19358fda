/*
 * Pulls events from the source once a frame and routes each in order: commands to the handler,
 * foreground changes to the engine, the rest to the shared input state. That state is reset when a
 * system is created and destroyed.
 */
#include "platform/input/InputSystem.h"

#include "platform/engine/Engine.h"
#include "platform/input/Input.h"

namespace input {

InputSystem::InputSystem(InputSource* source) : source_(source) { Input::Reset(); }

InputSystem::~InputSystem() { Input::Reset(); }

void InputSystem::BeginFrame() {
  // Runs even without a source, so old edges do not linger.
  Input::NewFrame();
  if (!source_) return;
  // Poll appends, so leftovers would be applied again.
  events_.clear();
  engine::Engine* e = engine::Engine::TryGet();
  source_->Poll(e ? e->realTime() : 0.0, events_);
  for (const InputEvent& ev : events_) {
    if (ev.type == InputEventType::Command) {
      if (onCommand_) onCommand_(ev);
      continue;
    }
    const bool background = ev.type == InputEventType::Background;
    if (background || ev.type == InputEventType::Foreground) {
      // Only a change is a notice: a minimised window also loses its focus.
      if (e && e->applicationPaused() != background) e->SetApplicationPaused(background);
      continue;
    }
    Input::Apply(ev);
  }
}

}  // namespace input
