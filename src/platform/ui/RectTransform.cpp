#include "platform/ui/RectTransform.h"

#include <algorithm>

#include "platform/engine/ComponentType.h"
#include "platform/engine/Object.h"

namespace ui {

using engine::Vec2;
using engine::Vec3;

void RectTransform::Describe(engine::TypeBuilder<RectTransform>& t) {
  // Scene data fills these in on a component just added, which changes the
  // hierarchy (Object::structureVersion): they need not move writes() on.
  t.Field("anchorMin", &RectTransform::anchorMin_)
      .Field("anchorMax", &RectTransform::anchorMax_)
      .Field("anchoredPosition", &RectTransform::anchoredPosition_)
      .Field("sizeDelta", &RectTransform::sizeDelta_)
      .Field("pivot", &RectTransform::pivot_);
}
RG_COMPONENT(RectTransform)

void RectTransform::LayoutAfresh(const Rect& parent) {
  const Vec2 size{(anchorMax_.x - anchorMin_.x) * parent.width + sizeDelta_.x,
                  (anchorMax_.y - anchorMin_.y) * parent.height + sizeDelta_.y};
  bool changed = !SameBits(size, size_) || !laidOut_;
  size_ = size;
  const Vec2 anchor{parent.x + engine::LerpF(anchorMin_.x, anchorMax_.x, pivot_.x) * parent.width,
                    parent.y + engine::LerpF(anchorMin_.y, anchorMax_.y, pivot_.y) * parent.height};
  const Vec3 local = object().localPosition();
  if (laidOut_ && (local.x != laidOutFrom_.local.x || local.y != laidOutFrom_.local.y)) {
    // Moved by code since the last layout: keep the new place.
    anchoredPosition_ = {local.x - anchor.x - writtenClearance_.x, local.y - anchor.y - writtenClearance_.y};
    changed = true;
  } else {
    const Vec3 target{anchor.x + anchoredPosition_.x + clearance_.x, anchor.y + anchoredPosition_.y + clearance_.y,
                      local.z};
    if (!(target == local)) {
      object().SetLocalPosition(target);
      changed = true;
    }
    if (!SameBits(writtenClearance_, clearance_)) changed = true;
    writtenClearance_ = clearance_;
  }
  const Vec3 written = object().localPosition();
  laidOut_ = true;
  laidOutFrom_ = {parent,    anchorMin_, anchorMax_, anchoredPosition_, sizeDelta_, pivot_, {written.x, written.y},
                  clearance_};
  ownRect_ = rect();
  settled_ = !changed;
  // What a layout changes is a write like any other: whoever kept a layout
  // from before it must look again.
  if (changed) ++writes_;
}

void RectTransform::GetWorldCorners(Vec2 out[4]) const {
  const Rect r = rect();
  const engine::Mat4 m = object().localToWorld();
  const Vec3 c[4] = {
      {r.x, r.y, 0}, {r.x, r.y + r.height, 0}, {r.x + r.width, r.y + r.height, 0}, {r.x + r.width, r.y, 0}};
  for (int i = 0; i < 4; ++i) {
    const Vec3 p = m.MultiplyPoint(c[i]);
    out[i] = {p.x, p.y};
  }
}

Rect RectTransform::screenRect() const {
  Vec2 c[4];
  GetWorldCorners(c);
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (const Vec2& p : c) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

bool RectTransform::ContainsScreenPoint(Vec2 p) const {
  Vec2 c[4];
  GetWorldCorners(c);
  return QuadContains(c, p);
}

bool RectTransform::QuadContains(const Vec2 c[4], Vec2 p) {
  // Inside a convex quad: on the same side of all four edges. A collapsed quad holds nothing.
  int positive = 0, negative = 0;
  for (int i = 0; i < 4; ++i) {
    const Vec2 a = c[i], b = c[(i + 1) % 4];
    const float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    if (cross > 0) ++positive;
    if (cross < 0) ++negative;
  }
  return !(positive && negative) && (positive || negative);
}

}  // namespace ui
