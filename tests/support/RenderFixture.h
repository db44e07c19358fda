#pragma once
// A headless engine with the window platform's subsystems: scripted input, the
// UI system and a renderer without a backend. Touches are scripted at real times
// relative to "now"; cameras and UI pieces are built in one call.
#include <memory>

#include "platform/engine/Object.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/input/TouchScript.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"
#include "support/EngineFixture.h"

namespace testing_support {

class RenderFixture : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    script_ = std::make_unique<input::TouchScript>();
    auto renderer = std::make_unique<render::Renderer>();
    E().AdoptSubsystem(std::make_unique<input::InputSystem>(script_.get()));
    E().AdoptSubsystem(std::make_unique<ui::UISystem>(renderer.get()));
    E().AdoptSubsystem(std::move(renderer));
  }
  void TearDown() override {
    EngineFixture::TearDown();
    script_.reset();
  }

  // An input event `delay` seconds of real time from now (0: the next frame).
  void Touch(input::InputEventType type, engine::Vec2 p, double delay = 0) {
    input::InputEvent e;
    e.type = type;
    e.position = p;
    script_->Add(E().realTime() + 1.0 / 60.0 + delay, e);
  }
  // Press and release at `p` over the next two frames.
  void Tap(engine::Vec2 p) {
    Touch(input::InputEventType::PointerDown, p);
    Touch(input::InputEventType::PointerUp, p, 1.0 / 60.0);
    Frames(2);
  }

  render::Camera* MakeCamera(bool orthographic, engine::Vec3 position, engine::Quat rotation = {}) {
    engine::Object* o = Create("Camera");
    o->SetTag("MainCamera");
    auto* c = o->AddComponent<render::Camera>();
    c->orthographic = orthographic;
    o->SetPositionAndRotation(position, rotation);
    return c;
  }
  engine::Object* MakeCanvas() {
    engine::Object* o = Create("Canvas");
    o->AddComponent<ui::Canvas>();
    return o;
  }
  ui::RectTransform* MakeRect(engine::Object* parent, const char* name, engine::Vec2 anchorMin, engine::Vec2 anchorMax,
                              engine::Vec2 pivot, engine::Vec2 pos, engine::Vec2 size) {
    engine::Object* o = Create(name, parent);
    auto* rt = o->AddComponent<ui::RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->pivot = pivot;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return rt;
  }

  std::unique_ptr<input::TouchScript> script_;
};

}  // namespace testing_support
