#pragma once
// A headless engine with the window platform's subsystems: scripted input, the
// UI system and a renderer without a backend. Touches are scripted at real times
// relative to "now"; cameras and UI pieces are built in one call.
#include <memory>

#include "platform/engine/Object.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "support/EngineFixture.h"
#include "support/WindowPlatformFixture.h"

namespace testing_support {

class RenderFixture : public WindowPlatformFixture<EngineFixture> {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    AddWindowPlatform();
  }

  // Press and release at `p` over the next two frames.
  void Tap(engine::Vec2 p) { WindowPlatformFixture::Tap(p, 2); }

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
    rt->SetAnchorMin(anchorMin);
    rt->SetAnchorMax(anchorMax);
    rt->SetPivot(pivot);
    rt->SetAnchoredPosition(pos);
    rt->SetSizeDelta(size);
    return rt;
  }
};

}  // namespace testing_support
