#pragma once
// A UI rectangle: its placement inside the parent's rectangle by anchors,
// anchored position, size delta and pivot, like the usual game UI toolkits.
//
//   size           = (anchorMax - anchorMin) * parentSize + sizeDelta
//   anchor point   = parent rect min + lerp(anchorMin, anchorMax, pivot) * parentSize
//   local position = anchor point + anchoredPosition  (where the pivot sits)
//
// The layout writes the object's local position, so an object's world position
// is its pivot in screen pixels (the canvas maps its space to the screen). Game
// code that moves a UI object directly (SetPosition in pixels) is taken in: the
// next layout derives anchoredPosition from where it was put. Local scale and
// rotation apply about the pivot.
//
// A layout given the same parent rectangle, the same fields, the same clearance
// and an unmoved object as the last one that changed nothing changes nothing
// again, so it is skipped. The comparisons are of the values' bits: whatever
// differs in any way is laid out again.
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace ui {

// An axis-aligned rectangle in pixels.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  engine::Vec2 min() const { return {x, y}; }
  engine::Vec2 max() const { return {x + width, y + height}; }
  engine::Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool Contains(engine::Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
};

class RectTransform : public engine::Component {
 public:
  engine::Vec2 anchorMin{0.5f, 0.5f};
  engine::Vec2 anchorMax{0.5f, 0.5f};
  engine::Vec2 anchoredPosition;
  engine::Vec2 sizeDelta{100, 100};
  engine::Vec2 pivot{0.5f, 0.5f};

  static void Describe(engine::TypeBuilder<RectTransform>& t);

  // The rectangle in the object's own space (the pivot at the origin).
  Rect rect() const { return {-pivot.x * size_.x, -pivot.y * size_.y, size_.x, size_.y}; }
  // Places this rectangle inside `parentRect` (the parent's rect(); the screen
  // for a canvas): computes the size and writes the local position.
  void Layout(const Rect& parentRect) {
    // The same inputs as a layout that changed nothing: this one would change nothing either.
    if (settled_ && LaidOutAsNow(parentRect, true) && skipping_) return;
    LayoutAfresh(parentRect);
  }
  // The four corners in screen pixels (bottom-left, top-left, top-right,
  // bottom-right), through the object's full transform.
  void GetWorldCorners(engine::Vec2 out[4]) const;
  // The screen-pixel box around the corners.
  Rect screenRect() const;
  // True when a screen point lies inside the (possibly scaled or rotated) rectangle.
  bool ContainsScreenPoint(engine::Vec2 p) const;
  // A move (in the parent's units) added on top of the placement, written by
  // the canvas for a control that keeps clear of covers (KeepClear); it never
  // changes anchoredPosition. Zero by default.
  void SetClearance(engine::Vec2 c) { clearance_ = c; }
  engine::Vec2 clearance() const { return clearance_; }
  // True when `p` lies inside the convex quad of `corners` (as GetWorldCorners gives them).
  static bool QuadContains(const engine::Vec2 corners[4], engine::Vec2 p);
  // Sets both anchors at once.
  void SetAnchors(engine::Vec2 min, engine::Vec2 max) {
    anchorMin = min;
    anchorMax = max;
  }
  // True when the last layout was inside `parentRect` with the fields as they
  // are now (and the clearance as it is now, with `withClearance`), and the
  // object has not been moved since.
  bool LaidOutAsNow(const Rect& parentRect, bool withClearance) const {
    const Inputs& was = laidOutFrom_;
    const engine::Vec3 local = object().localPosition();
    return laidOut_ && Same(was.parent, parentRect) && Same(was.anchorMin, anchorMin) &&
           Same(was.anchorMax, anchorMax) && Same(was.anchoredPosition, anchoredPosition) &&
           Same(was.sizeDelta, sizeDelta) && Same(was.pivot, pivot) &&
           (!withClearance || Same(was.clearance, clearance_)) &&
           // Not moved by code since: the position is the one the layout left.
           Same(engine::Vec2{local.x, local.y}, engine::Vec2{lastWritten_.x, lastWritten_.y});
  }

  // Off, every layout (of rectangles, canvases and the controls that keep
  // clear of covers) is worked out afresh, as a check of the skipped ones.
  static void SetLayoutSkipping(bool on) { skipping_ = on; }
  static bool layoutSkipping() { return skipping_; }

 private:
  // What a layout was worked out from.
  struct Inputs {
    Rect parent;
    engine::Vec2 anchorMin, anchorMax, anchoredPosition, sizeDelta, pivot, clearance;
  };
  Inputs CurrentInputs(const Rect& parentRect) const {
    return {parentRect, anchorMin, anchorMax, anchoredPosition, sizeDelta, pivot, clearance_};
  }
  // The same bits.
  static bool Same(engine::Vec2 a, engine::Vec2 b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
  }
  static bool Same(const Rect& a, const Rect& b) { return std::memcmp(&a, &b, sizeof(Rect)) == 0; }
  void LayoutAfresh(const Rect& parentRect);
  static inline bool skipping_ = true;

  engine::Vec2 size_{100, 100};
  engine::Vec3 lastWritten_;
  engine::Vec2 clearance_;
  engine::Vec2 writtenClearance_;  // the clearance in lastWritten_
  bool laidOut_ = false;
  Inputs laidOutFrom_;    // the inputs of the last layout
  bool settled_ = false;  // the last layout changed nothing: one from the same inputs is skipped
};

// True when the rectangles hold the same bits.
inline bool SameBits(const Rect& a, const Rect& b) { return std::memcmp(&a, &b, sizeof(Rect)) == 0; }

}  // namespace ui
