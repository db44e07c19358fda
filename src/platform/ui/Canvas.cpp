#include "platform/ui/Canvas.h"

#include <algorithm>

#include "platform/engine/ComponentType.h"
#include "platform/engine/Object.h"
#include "platform/render/Screen.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Scrollbar.h"

namespace ui {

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
  return s > 1e-4f ? s : 1.0f;
}

void PlaceHandle(Scrollbar& bar) {
  if (RectTransform* h = bar.handle.get()) {
    // The handle spans `size` of the bar, slid by `value` along the rest.
    const float start = engine::Clamp01(bar.value) * (1 - engine::Clamp01(bar.size));
    h->SetAnchors({start, 0}, {start + engine::Clamp01(bar.size), 1});
    h->sizeDelta = {0, 0};
    h->anchoredPosition = {0, 0};
    h->pivot = {0.5f, 0.5f};
  }
}

namespace {
void LayoutChildren(engine::Object& o, const Rect& rect) {
  if (auto* bar = o.GetComponent<Scrollbar>()) PlaceHandle(*bar);
  for (engine::Object* child : o.children()) {
    if (!child->activeSelf()) continue;
    Rect r = rect;
    if (auto* rt = child->GetComponent<RectTransform>()) {
      rt->Layout(rect);
      r = rt->rect();
    }
    LayoutChildren(*child, r);
  }
}
}  // namespace

Rect Canvas::PlaceOnScreen() {
  const float s = effectiveScale();
  const float w = float(render::Screen::width()), h = float(render::Screen::height());
  // The canvas sits at the screen's centre; its space is pixels / scale. Each
  // value is written only when it differs from what the setter would store, so
  // an unchanged screen leaves the canvas's transform (and its version) alone.
  engine::Object& o = object();
  const engine::Object* parent = o.parent();
  const engine::Vec3 centre{w * 0.5f, h * 0.5f, 0};
  if (!((parent ? parent->InverseTransformPoint(centre) : centre) == o.localPosition())) o.SetPosition(centre);
  const engine::Quat upright = (parent ? parent->rotation().Inverse() * engine::Quat{} : engine::Quat{}).Normalized();
  if (!(upright == o.localRotation())) o.SetRotation({});
  if (!(engine::Vec3{s, s, 1} == o.localScale())) o.SetLocalScale({s, s, 1});
  return {-w * 0.5f / s, -h * 0.5f / s, w / s, h / s};
}

void Canvas::LayoutTree() { LayoutChildren(object(), PlaceOnScreen()); }

}  // namespace ui
