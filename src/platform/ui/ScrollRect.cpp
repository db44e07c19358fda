#include "platform/ui/ScrollRect.h"

#include <algorithm>

#include "platform/engine/ComponentType.h"
#include "platform/engine/Object.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Scrollbar.h"

namespace ui {

void ScrollRect::Describe(engine::TypeBuilder<ScrollRect>& t) {
  t.Field("content", &ScrollRect::content)
      .Field("horizontalScrollbar", &ScrollRect::horizontalScrollbar)
      .Field("travel", &ScrollRect::travel)
      .Field("dragThreshold", &ScrollRect::dragThreshold)
      .Field("interactable", &ScrollRect::interactable);
}
RG_COMPONENT(ScrollRect)

float ScrollRect::contentTravel() const {
  if (travel > 0) return travel;
  auto* view = object().GetComponent<RectTransform>();
  RectTransform* c = content.get();
  if (!view || !c) return 0;
  return std::max(0.0f, c->rect().width - view->rect().width);
}

void ScrollRect::LateUpdate() {
  RectTransform* c = content.get();
  Scrollbar* bar = horizontalScrollbar.get();
  if (!c || !bar) return;
  // The content's left end sits at the view's left edge for 0 and moves left
  // as the value grows.
  c->SetAnchoredPosition({-engine::Clamp01(bar->value) * contentTravel(), c->anchoredPosition().y});
}

void ScrollRect::BeginDrag(engine::Vec2 pointer) {
  if (!interactable || !horizontalScrollbar) return;
  dragging_ = true;
  startX_ = pointer.x;
  startValue_ = horizontalScrollbar->value;
}

void ScrollRect::Drag(engine::Vec2 pointer) {
  Scrollbar* bar = horizontalScrollbar.get();
  if (!dragging_ || !bar) return;
  // Pointer pixels to the view's own units: the canvas may scale the view.
  const float scale = object().lossyScale().x;
  const float t = contentTravel() * (scale > 0 ? scale : 1);
  if (t <= 0) return;
  // The content follows the finger: moving right shows what lies to the left.
  bar->SetValue(startValue_ - (pointer.x - startX_) / t);
}

}  // namespace ui
