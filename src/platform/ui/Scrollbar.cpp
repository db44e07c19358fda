/*
 * Keeps a value between 0 and 1 in step with a handle sliding along the bar's screen rectangle.
 * handleScreenRect turns the value into a position, and ValueAt does the reverse. BeginDrag has to
 * come before Drag, because it stores the grab offset that later moves subtract.
 */
#include "platform/ui/Scrollbar.h"

#include "platform/engine/ComponentType.h"
#include "platform/engine/Object.h"

namespace ui {

void Scrollbar::Describe(engine::TypeBuilder<Scrollbar>& t) {
  t.Field("value", &Scrollbar::value)
      .Field("size", &Scrollbar::size)
      .Field("interactable", &Scrollbar::interactable)
      .Field("handle", &Scrollbar::handle)
      .Field("handleColor", &Scrollbar::handleColor);
}
RG_COMPONENT(Scrollbar)

void Scrollbar::SetValue(float v) {
  v = engine::Clamp01(v);
  if (v == value) return;
  // Stored before the callback runs, so a listener reading the field sees the new value.
  value = v;
  if (onValueChanged) onValueChanged(v);
}

Rect Scrollbar::handleScreenRect() const {
  auto* rt = object().GetComponent<RectTransform>();
  if (!rt) return {};
  const Rect bar = rt->screenRect();
  const float hw = bar.width * engine::Clamp01(size);
  // The left edge travels over the width the handle leaves free: 200 wide at size 0.2 gives a 40
  // handle and 160 of travel, so value 0.5 starts it 80 in.
  return {bar.x + engine::Clamp01(value) * (bar.width - hw), bar.y, hw, bar.height};
}

float Scrollbar::ValueAt(float pointerX) const {
  auto* rt = object().GetComponent<RectTransform>();
  if (!rt) return value;
  const Rect bar = rt->screenRect();
  const float hw = bar.width * engine::Clamp01(size);
  const float travel = bar.width - hw;
  // A handle filling the bar cannot move; this also avoids dividing by zero.
  if (travel <= 0) return value;
  return engine::Clamp01((pointerX - grabOffset_ - bar.x - hw * 0.5f) / travel);
}

void Scrollbar::BeginDrag(engine::Vec2 pointer) {
  if (!interactable) return;
  dragging_ = true;
  const Rect h = handleScreenRect();
  // Grabbing the handle keeps the grab point under the pointer; a press beside it jumps there.
  grabOffset_ = h.Contains(pointer) ? pointer.x - h.center().x : 0;
  SetValue(ValueAt(pointer.x));
}

void Scrollbar::Drag(engine::Vec2 pointer) {
  if (dragging_ && interactable) SetValue(ValueAt(pointer.x));
}

}  // namespace ui
