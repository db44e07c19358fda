#pragma once
// The window platform's subsystems on a headless engine fixture: scripted input,
// the UI system and a renderer without a backend. Touches are scripted at real
// times relative to "now". `Base` is the engine fixture it adds them to.
#include <memory>

#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/input/TouchScript.h"
#include "platform/render/Renderer.h"
#include "platform/ui/UISystem.h"

namespace testing_support {

template <class Base>
class WindowPlatformFixture : public Base {
 protected:
  void TearDown() override {
    Base::TearDown();
    script_.reset();
  }

  // Adds the window platform's subsystems to the current engine, with an empty
  // touch script as its input.
  void AddWindowPlatform() {
    script_ = std::make_unique<input::TouchScript>();
    auto renderer = std::make_unique<render::Renderer>();
    this->E().AdoptSubsystem(std::make_unique<input::InputSystem>(script_.get()));
    this->E().AdoptSubsystem(std::make_unique<ui::UISystem>(renderer.get()));
    this->E().AdoptSubsystem(std::move(renderer));
  }

  // An input event `delay` seconds of real time from now (0: the next frame).
  void Touch(input::InputEventType type, engine::Vec2 p, double delay = 0) {
    input::InputEvent e;
    e.type = type;
    e.position = p;
    script_->Add(this->E().realTime() + 1.0 / 60.0 + delay, e);
  }
  // Press and release at `p` over the next two frames, then `frames` frames in all.
  void Tap(engine::Vec2 p, int frames) {
    Touch(input::InputEventType::PointerDown, p);
    Touch(input::InputEventType::PointerUp, p, 1.0 / 60.0);
    this->Frames(frames);
  }

  std::unique_ptr<input::TouchScript> script_;
};

}  // namespace testing_support
