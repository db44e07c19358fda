#pragma once
// Keeps a control of the game's UI clear of the covers on screen (ScreenCover:
// the ad banners). The canvas applies it as it lays the control out; the
// control's own placement (anchoredPosition) is never changed, so it returns
// to its place as soon as the covers are gone.
//
// The rule works like a safe area per lane. A control anchored at the top of
// its parent moves down by the depth of every cover hanging from the top of the
// screen over its horizontal span, and one anchored at the bottom moves up by
// the height of every cover standing on the bottom edge under its span: a
// column of controls in a corner moves together and keeps its spacing, and
// controls beside the cover stay where they are. What still overlaps a cover
// after that (a cover in the middle of the screen, or a control anchored there)
// moves the shortest way up or down that clears it and stays on the screen,
// else sideways. The rectangle that has to come clear is the control's own with
// the buttons under it; a title or picture under the control follows it.
#include <cstdint>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/ui/RectTransform.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace ui {

class KeepClear : public engine::Component {
 public:
  // Pixels left between a moved control and the cover it moved away from.
  float margin = 8;

  static void Describe(engine::TypeBuilder<KeepClear>& t);

  // Which edge a control keeps to, from its anchors.
  enum class Edge { Top, Bottom, Middle };
  static Edge EdgeOf(const RectTransform& rt);

  // The move (pixels) that takes `control` (its screen rectangle where its
  // placement puts it) clear of `covers` on a screen `screen` pixels large.
  static engine::Vec2 Shift(const Rect& control, Edge edge, const std::vector<Rect>& covers, engine::Vec2 screen,
                            float margin);

  // The clearance worked out at the last layout, and what it was worked out
  // from: while the covers, the parent's rectangle, the control's own
  // rectangle, the screen and the hierarchy are unchanged, it still holds, and
  // the canvas reuses it instead of laying the control's subtree out again to
  // measure it.
  struct Remembered {
    std::vector<Rect> covers;
    Rect parent, own;
    engine::Vec2 screen;
    std::uint64_t structure = 0;
    engine::Vec2 clearance;
  };
  bool hasRemembered = false;
  Remembered remembered;
};

}  // namespace ui
