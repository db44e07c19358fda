#pragma once
// The UI subsystem: at the start of each frame (after the input system) it lays
// out every canvas, finds the interactive element under the pointer (the last
// drawn wins), runs presses, clicks and scroll-bar drags, and tells Input
// whether the pointer is over or consumed by the UI. As the renderer's overlay
// it draws every canvas, in sortingOrder, in tree order (children over parents).
//
// The canvases and their active objects in draw order, with each object's UI
// components, are kept between frames and gathered again only when the engine's
// hierarchy changed (engine::Object::structureVersion). The layout itself runs
// over that list every frame, as rectangles' fields are plain values any code
// may set.
#include <cstdint>
#include <vector>

#include "platform/engine/Subsystem.h"
#include "platform/render/Renderer.h"
#include "platform/ui/RectTransform.h"

namespace ui {

class Button;
class Canvas;
class FingerMarker;
class Image;
class KeepClear;
class ScrollRect;
class Scrollbar;
class Text;

class UISystem : public engine::Subsystem, public render::Overlay {
 public:
  // Registers itself as an overlay of `renderer` when given one.
  explicit UISystem(render::Renderer* renderer = nullptr);
  ~UISystem() override;

  void BeginFrame() override;
  void DrawOverlay(render::RenderBackend& backend) override;

  // How many times the kept draw order was gathered from the hierarchy.
  std::uint64_t orderBuilds() const { return orderBuilds_; }

 private:
  // One active object of a canvas, in draw order, with the first of each UI
  // component it carries.
  struct Node {
    engine::Object* object = nullptr;
    int parent = -1;  // index in nodes_ of the parent's node; -1 for the canvas's own object
    RectTransform* rect = nullptr;
    Scrollbar* bar = nullptr;
    Button* button = nullptr;
    ScrollRect* view = nullptr;
    Image* image = nullptr;
    Text* text = nullptr;
    FingerMarker* marker = nullptr;
    KeepClear* keep = nullptr;
    // The screen corners of `rect` for the pointer test, as computed at
    // transform version `cornersAt` for the rectangle `cornersRect`.
    bool hasCorners = false;
    std::uint64_t cornersAt = 0;
    Rect cornersRect;
    engine::Vec2 corners[4];
  };
  struct CanvasNodes {
    Canvas* canvas;
    std::size_t first, end;  // its nodes: nodes_[first, end), the canvas's object first
  };
  // Gathers the canvases and their nodes again when the hierarchy changed.
  void Refresh();
  // Refreshes, sorts the canvases by sortingOrder and lays each one out; leaves
  // the canvases in draw order in drawOrder_.
  void Layout();

  std::vector<Node> nodes_;
  std::vector<CanvasNodes> canvases_;   // in scene order
  std::vector<CanvasNodes> drawOrder_;  // by sortingOrder (the last Layout)
  std::vector<Rect> rects_;             // per node: the rectangle its children are laid out in
  std::uint64_t builtAt_ = 0;
  bool built_ = false;
  std::uint64_t orderBuilds_ = 0;

  render::Renderer* renderer_;
  engine::Ref<engine::Component> pressed_;  // the button, scroll bar or scroll view held
  engine::Vec2 pressStart_;                 // where the held press went down
};

}  // namespace ui
