/*
 * Lays out a UI tree from the canvas down: the canvas is fitted to the screen, then each active
 * child is placed in its parent's rectangle before its own children are. Objects with an enabled
 * KeepClear take a longer path, which measures them unshifted, moves them off the covers and
 * remembers the result. One ScreenCovers object is passed through the whole pass, so the covers
 * are looked up at most once.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine/ComponentType.h"
#include "platform/engine/Object.h"
#include "platform/render/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/KeepClear.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScreenCover.h"
#include "platform/ui/Scrollbar.h"

namespace ui {

using engine::Vec2;

void Canvas::Describe(engine::TypeBuilder<Canvas>& t) {
  t.Field("sortingOrder", &Canvas::sortingOrder)
      .Field("scaleFactor", &Canvas::scaleFactor)
      .Field("referenceHeight", &Canvas::referenceHeight)
      .Field("referenceWidth", &Canvas::referenceWidth);
}
RG_COMPONENT(Canvas)

float Canvas::effectiveScale() const {
  float s = referenceHeight > 0 ? float(render::Screen::height()) / referenceHeight : scaleFactor;
  if (referenceHeight > 0 && referenceWidth > 0) s = std::min(s, float(render::Screen::width()) / referenceWidth);
  // A zero, negative or tiny scale becomes 1, which keeps the divisions by the scale in
  // PlaceOnScreen finite.
  return s > 1e-4f ? s : 1.0f;
}

// Works purely through anchors, so the handle follows the bar's size. With size 0.25 and value
// 0.5, start is 0.5 * 0.75 = 0.375 and the handle spans 0.375 to 0.625 of the bar. Out-of-range
// values are clamped, so it cannot leave the bar.
void PlaceHandle(Scrollbar& bar) {
  if (RectTransform* h = bar.handle.get()) {
    // The handle spans `size` of the bar, slid by `value` along the rest.
    const float start = engine::Clamp01(bar.value) * (1 - engine::Clamp01(bar.size));
    h->SetAnchors({start, 0}, {start + engine::Clamp01(bar.size), 1});
    h->SetSizeDelta({0, 0});
    h->SetAnchoredPosition({0, 0});
    h->SetPivot({0.5f, 0.5f});
  }
}

namespace {

void LayoutChildren(engine::Object& o, const Rect& rect, ScreenCovers& covers);

// The screen box around `box` and the buttons shown under `o`: what the player
// presses has to come clear of a cover; a title or a picture under the control
// only follows it.
Rect Extent(const engine::Object& o, Rect box) {
  for (const engine::Object* child : o.children()) {
    if (!child->activeSelf()) continue;
    const auto* rt = child->GetComponent<RectTransform>();
    if (rt && child->GetComponent<Button>()) {
      const Rect r = rt->screenRect();
      const float x0 = std::min(box.x, r.x), y0 = std::min(box.y, r.y);
      const float x1 = std::max(box.x + box.width, r.x + r.width), y1 = std::max(box.y + box.height, r.y + r.height);
      box = {x0, y0, x1 - x0, y1 - y0};
    }
    // Recurses through children that are not buttons too, since a button may sit deeper; the box
    // can only grow.
    box = Extent(*child, box);
  }
  return box;
}

}  // namespace

namespace {
// Exact comparison, without tolerance: the slightest change makes PlaceRect work the room out
// again.
bool Same(const Rect& a, const Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
bool Same(const std::vector<Rect>& a, const std::vector<Rect>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!Same(a[i], b[i])) return false;
  return true;
}
}  // namespace

void PlaceRect(RectTransform& rt, const Rect& parentRect, ScreenCovers& covers) {
  PlaceRect(rt, parentRect, covers, rt.GetComponent<KeepClear>());
}

bool PlaceRect(RectTransform& rt, const Rect& parentRect, ScreenCovers& covers, KeepClear* keep) {
  if (!keep || !keep->enabled()) {
    rt.Layout(parentRect);
    return false;
  }
  // The earlier shift is dropped first, so `own` and the extent are measured from the unshifted
  // place; otherwise each layout would build on the last one's shift.
  rt.SetClearance({});
  rt.Layout(parentRect);
  const std::vector<Rect>& taken = covers.Get();
  if (taken.empty()) {
    keep->hasRemembered = false;
    return true;
  }
  const Vec2 screen{float(render::Screen::width()), float(render::Screen::height())};
  const Rect own = rt.rect();
  const std::uint64_t structure = engine::Object::structureVersion();
  KeepClear::Remembered& m = keep->remembered;
  // The remembered clearance holds only while everything it was worked out from is unchanged. A
  // hit saves the trial layout of the subtree below.
  if (keep->hasRemembered && m.structure == structure && m.screen.x == screen.x && m.screen.y == screen.y &&
      Same(m.parent, parentRect) && Same(m.own, own) && Same(m.covers, taken)) {
    if (m.clearance.x != 0 || m.clearance.y != 0) {
      rt.SetClearance(m.clearance);
      rt.Layout(parentRect);
    }
    return true;
  }
  // A trial layout: Extent reads the buttons' screen rectangles, which must be up to date first.
  // LayoutChildren places the subtree again once this object has its final place.
  LayoutChildren(rt.object(), own, covers);
  const Rect extent = Extent(rt.object(), rt.screenRect());
  const Vec2 shift = KeepClear::Shift(extent, KeepClear::EdgeOf(rt), taken, screen, keep->margin);
  Vec2 clearance{};
  if (shift.x != 0 || shift.y != 0) {
    // Pixels to the parent's units.
    const engine::Vec3 scale = rt.object().parent() ? rt.object().parent()->lossyScale() : engine::Vec3{1, 1, 1};
    // A shift of 30 pixels under a parent scaled 1.5 becomes a clearance of 20 units. A scale near
    // zero is replaced by 1 to avoid dividing by it.
    clearance = {shift.x / (std::abs(scale.x) > 1e-6f ? scale.x : 1),
                 shift.y / (std::abs(scale.y) > 1e-6f ? scale.y : 1)};
    rt.SetClearance(clearance);
    rt.Layout(parentRect);
  }
  // Stored even when the clearance is zero, so a control that is already clear also skips the work
  // next time.
  m = {taken, parentRect, own, screen, structure, clearance};
  keep->hasRemembered = true;
  return false;
}

namespace {
void LayoutChildren(engine::Object& o, const Rect& rect, ScreenCovers& covers) {
  // Must come before the loop, so that the handle is laid out with its new anchors in this same
  // pass.
  if (auto* bar = o.GetComponent<Scrollbar>()) PlaceHandle(*bar);
  for (engine::Object* child : o.children()) {
    if (!child->activeSelf()) continue;
    // A child without a RectTransform passes its parent's rectangle on to its own children.
    Rect r = rect;
    if (auto* rt = child->GetComponent<RectTransform>()) {
      PlaceRect(*rt, rect, covers);
      r = rt->rect();
    }
    LayoutChildren(*child, r, covers);
  }
}
}  // namespace

Rect Canvas::PlaceOnScreen() { return PlaceOnScreen(render::Screen::width(), render::Screen::height()); }

Rect Canvas::PlaceOnScreen(int wi, int hi) {
  engine::Object& o = object();
  const bool skipping = RectTransform::layoutSkipping();
  // The early return needs a settled placement and unchanged inputs; the transform version catches
  // a canvas moved by other code since then.
  if (skipping && settled_ && placed_.width == wi && placed_.height == hi &&
      engine::SameBits(placed_.scaleFactor, scaleFactor) &&
      engine::SameBits(placed_.referenceHeight, referenceHeight) &&
      engine::SameBits(placed_.referenceWidth, referenceWidth) && placed_.transform == o.transformVersion())
    return placed_.rect;
  // The scale as effectiveScale() works it out, from the size read above.
  float s = referenceHeight > 0 ? float(hi) / referenceHeight : scaleFactor;
  // With both references at 720, a 1080 x 1920 screen gives min(2.67, 1.5) = 1.5, a canvas of 720
  // x 1280 units.
  if (referenceHeight > 0 && referenceWidth > 0) s = std::min(s, float(wi) / referenceWidth);
  s = s > 1e-4f ? s : 1.0f;
  const float w = float(wi), h = float(hi);
  // The canvas sits at the screen's centre; its space is pixels / scale. Each
  // value is written only when it differs from what the setter would store, so
  // an unchanged screen leaves the canvas's transform (and its version) alone.
  const engine::Object* parent = o.parent();
  const engine::Vec3 centre{w * 0.5f, h * 0.5f, 0};
  bool changed = false;
  if (!((parent ? parent->InverseTransformPoint(centre) : centre) == o.localPosition())) {
    o.SetPosition(centre);
    changed = true;
  }
  // The local rotation that cancels the parent's, leaving the canvas upright in the world.
  const engine::Quat upright = (parent ? parent->rotation().Inverse() * engine::Quat{} : engine::Quat{}).Normalized();
  if (!(upright == o.localRotation())) {
    o.SetRotation({});
    changed = true;
  }
  if (!(engine::Vec3{s, s, 1} == o.localScale())) {
    o.SetLocalScale({s, s, 1});
    changed = true;
  }
  // Centred on the canvas's origin: 1920 x 1080 pixels at scale 1.5 give x -640, y -360, width
  // 1280 and height 720.
  const Rect rect{-w * 0.5f / s, -h * 0.5f / s, w / s, h / s};
  // A placement that wrote nothing is repeated by handing its rectangle back.
  settled_ = !changed;
  // A placement that wrote something is not stored, so the next call goes through the full check
  // once more before it can be skipped.
  if (settled_) placed_ = {wi, hi, scaleFactor, referenceHeight, referenceWidth, o.transformVersion(), rect};
  return rect;
}

void Canvas::LayoutTree() {
  ScreenCovers covers;
  LayoutChildren(object(), PlaceOnScreen(), covers);
}

const std::vector<Rect>& ScreenCovers::Get() {
  if (known_) return *known_;
  // `asked_` is separate from the list because an empty list is a valid answer and must not be
  // asked for again.
  if (!asked_) rects_ = ScreenCover::ScreenRects();
  asked_ = true;
  return rects_;
}

}  // namespace ui
