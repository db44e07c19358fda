#pragma once
// The UI subsystem: at the start of each frame (after the input system) it lays
// out every canvas, finds the interactive element under the pointer (the last
// drawn wins), runs presses, clicks and scroll-bar drags, and tells Input
// whether the pointer is over or consumed by the UI. As the renderer's overlay
// it draws every canvas, in sortingOrder, in tree order (children over parents).
#include "platform/engine/Subsystem.h"
#include "platform/render/Renderer.h"

namespace ui {

class UISystem : public engine::Subsystem, public render::Overlay {
 public:
  // Registers itself as an overlay of `renderer` when given one.
  explicit UISystem(render::Renderer* renderer = nullptr);
  ~UISystem() override;

  void BeginFrame() override;
  void DrawOverlay(render::RenderBackend& backend) override;

 private:
  render::Renderer* renderer_;
  engine::Ref<engine::Component> pressed_;  // the button, scroll bar or scroll view held
  engine::Vec2 pressStart_;                 // where the held press went down
};

}  // namespace ui
