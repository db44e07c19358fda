#pragma once
// The root of a UI tree drawn over the world in screen space (it may sit
// anywhere in the scene, except inside another canvas). Its rectangle is
// the whole screen, divided by the scale factor; with a reference height the
// scale factor follows the screen (screen height / referenceHeight) so a layout
// made for one size reads the same on others. With a reference width as well,
// the scale is the smaller of the two ratios, so a layout made for at least that
// width still fits narrow (portrait) screens: the canvas grows taller instead. Children with a RectTransform are
// laid out inside it every frame; canvases draw in ascending sortingOrder.
#include <cstdint>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/ui/RectTransform.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace ui {

class Canvas : public engine::Component {
 public:
  int sortingOrder = 0;
  // Pixels per UI unit when referenceHeight is 0.
  float scaleFactor = 1;
  // The screen height the layout was made for; 0 to use scaleFactor.
  float referenceHeight = 0;
  // The narrowest width (UI units) the layout needs; 0 to follow the height only.
  float referenceWidth = 0;

  static void Describe(engine::TypeBuilder<Canvas>& t);

  // The scale in force (pixels per UI unit).
  float effectiveScale() const;
  // Places the canvas over the whole screen and lays out its subtree.
  void LayoutTree();
  // Places the canvas over the whole screen; returns its rectangle in its own
  // units, the rectangle its children are laid out in. While the screen, the
  // scale settings and the canvas's transform are those of a placement that
  // changed nothing, the rectangle of that one is handed back.
  Rect PlaceOnScreen();
  // The same on a screen `width` x `height` pixels large (the screen's size,
  // read once by the caller).
  Rect PlaceOnScreen(int width, int height);

 private:
  struct Placed {
    int width = 0, height = 0;
    float scaleFactor = 0, referenceHeight = 0, referenceWidth = 0;
    std::uint64_t transform = 0;
    Rect rect;
  };
  Placed placed_;
  bool settled_ = false;
};

class Scrollbar;
// Moves a scroll bar's handle to span `size` of the bar, slid by `value`. The
// layout does this for each bar before it lays out the bar's children.
void PlaceHandle(Scrollbar& bar);

// The rectangles screen covers (a shown banner) take, asked for once per
// layout pass and only when a control keeps clear of them, or handed in
// already worked out for the pass.
class ScreenCovers {
 public:
  ScreenCovers() = default;
  explicit ScreenCovers(const std::vector<Rect>& known) : known_(&known) {}
  const std::vector<Rect>& Get();

 private:
  const std::vector<Rect>* known_ = nullptr;
  std::vector<Rect> rects_;
  bool asked_ = false;
};

// Lays `rt` out inside `parentRect` and, when its object keeps clear of covers
// (KeepClear), moves it (with its buttons and everything else drawn under it)
// out from under them.
void PlaceRect(RectTransform& rt, const Rect& parentRect, ScreenCovers& covers);
// The same, with the object's KeepClear (or null) already looked up. Returns
// true when the placement was settled: an enabled KeepClear with no covers on
// screen, or with the room worked out at an earlier layout still in force. A
// settled placement repeated from the same covers, screen, hierarchy, parent
// rectangle and fields ends where it started.
class KeepClear;
bool PlaceRect(RectTransform& rt, const Rect& parentRect, ScreenCovers& covers, KeepClear* keep);

}  // namespace ui
