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
#include <cstddef>
#include <cstdint>
#include <type_traits>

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
  static void Describe(engine::TypeBuilder<RectTransform>& t);

  // The placement's fields. Each setter that changes a value's bits moves
  // writes() on, so a layout can tell at once that no field anywhere changed.
  engine::Vec2 anchorMin() const { return anchorMin_; }
  engine::Vec2 anchorMax() const { return anchorMax_; }
  engine::Vec2 anchoredPosition() const { return anchoredPosition_; }
  engine::Vec2 sizeDelta() const { return sizeDelta_; }
  engine::Vec2 pivot() const { return pivot_; }
  void SetAnchorMin(engine::Vec2 v) { Write(anchorMin_, v); }
  void SetAnchorMax(engine::Vec2 v) { Write(anchorMax_, v); }
  void SetAnchoredPosition(engine::Vec2 v) { Write(anchoredPosition_, v); }
  void SetSizeDelta(engine::Vec2 v) { Write(sizeDelta_, v); }
  void SetPivot(engine::Vec2 v) { Write(pivot_, v); }
  // Sets both anchors at once.
  void SetAnchors(engine::Vec2 min, engine::Vec2 max) {
    Write(anchorMin_, min);
    Write(anchorMax_, max);
  }
  // Increases whenever any rectangle's field or clearance is given other bits,
  // or a layout changes a rectangle (its size, its place or its fields).
  static std::uint64_t writes() { return writes_; }

  // The rectangle in the object's own space (the pivot at the origin).
  Rect rect() const { return {-pivot_.x * size_.x, -pivot_.y * size_.y, size_.x, size_.y}; }
  // Places this rectangle inside `parentRect` (the parent's rect(); the screen
  // for a canvas): computes the size and writes the local position.
  void Layout(const Rect& parentRect) { LayoutIn(parentRect, skipping_); }
  // The same, with the skipping switch (layoutSkipping()) read once by a caller
  // that lays out many rectangles; returns rect() as the layout leaves it.
  const Rect& LayoutIn(const Rect& parentRect, bool skipping) {
    // The same inputs as a layout that changed nothing: this one would change nothing either.
    if (!(skipping && settled_ && SameInputs<true>(parentRect))) LayoutAfresh(parentRect);
    return ownRect_;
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
  void SetClearance(engine::Vec2 c) { Write(clearance_, c); }
  engine::Vec2 clearance() const { return clearance_; }
  // True when `p` lies inside the convex quad of `corners` (as GetWorldCorners gives them).
  static bool QuadContains(const engine::Vec2 corners[4], engine::Vec2 p);
  // True when the last layout was inside `parentRect` with the fields as they
  // are now (and the clearance as it is now, with `withClearance`), and the
  // object has not been moved since.
  bool LaidOutAsNow(const Rect& parentRect, bool withClearance) const {
    return laidOut_ && (withClearance ? SameInputs<true>(parentRect) : SameInputs<false>(parentRect));
  }

  // Off, every layout (of rectangles, canvases and the controls that keep
  // clear of covers) is worked out afresh, as a check of the skipped ones.
  static void SetLayoutSkipping(bool on) { skipping_ = on; }
  static bool layoutSkipping() { return skipping_; }

 private:
  // What a layout reads: the parent's rectangle, the fields, where the object
  // sits (x, y) and the clearance, last so that a comparison without it stops
  // one word short. Floats only, without padding: equal 64-bit words are equal bits.
  struct Inputs {
    Rect parent;
    engine::Vec2 anchorMin, anchorMax, anchoredPosition, sizeDelta, pivot, local, clearance;
  };
  static constexpr std::size_t kInputWords = sizeof(Inputs) / sizeof(std::uint64_t);
  static_assert(std::is_trivially_copyable_v<Inputs> && std::is_standard_layout_v<Inputs>);
  static_assert(sizeof(Inputs) == 18 * sizeof(float) && sizeof(Inputs) == kInputWords * sizeof(std::uint64_t),
                "the layout's inputs are packed words");
  static std::uint64_t Word(engine::Vec2 v) { return std::bit_cast<std::uint64_t>(v); }
  // The bits in which two words differ.
  static std::uint64_t Diff(engine::Vec2 a, engine::Vec2 b) { return Word(a) ^ Word(b); }
  // True when the inputs as they are now (`withClearance`: the clearance too)
  // hold the bits of those of the last layout. Compared two words at a time,
  // straight from where each input lives, stopping at the first pair that
  // differs. Run for every rectangle every frame, so kept inline in the loop.
  template <bool withClearance>
  [[gnu::always_inline]] bool SameInputs(const Rect& parentRect) const {
    const Inputs& was = laidOutFrom_;
    const engine::Vec3 at = object().localPosition();
    return !(Diff(was.parent.min(), parentRect.min()) |
             Diff({was.parent.width, was.parent.height}, {parentRect.width, parentRect.height})) &&
           !(Diff(was.anchorMin, anchorMin_) | Diff(was.anchorMax, anchorMax_)) &&
           !(Diff(was.anchoredPosition, anchoredPosition_) | Diff(was.sizeDelta, sizeDelta_)) &&
           !(Diff(was.pivot, pivot_) | Diff(was.local, {at.x, at.y})) &&
           (!withClearance || !Diff(was.clearance, clearance_));
  }
  void LayoutAfresh(const Rect& parentRect);
  static void Write(engine::Vec2& field, engine::Vec2 v) {
    if (Word(field) != Word(v)) ++writes_;
    field = v;
  }
  static inline bool skipping_ = true;
  static inline std::uint64_t writes_ = 0;

  engine::Vec2 anchorMin_{0.5f, 0.5f};
  engine::Vec2 anchorMax_{0.5f, 0.5f};
  engine::Vec2 anchoredPosition_;
  engine::Vec2 sizeDelta_{100, 100};
  engine::Vec2 pivot_{0.5f, 0.5f};

  Inputs laidOutFrom_;  // the inputs of the last layout; `local` is where it left the object
  engine::Vec2 size_{100, 100};
  Rect ownRect_;  // rect() as the last layout left it
  engine::Vec2 clearance_;
  engine::Vec2 writtenClearance_;  // the clearance in the position the last layout wrote
  bool laidOut_ = false;
  bool settled_ = false;  // the last layout changed nothing: one from the same inputs is skipped
};

}  // namespace ui
