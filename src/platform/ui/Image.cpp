/*
 * Exposes an image's settings to the type system and computes the screen box that remains after a
 * left-to-right fill.
 */
#include "platform/ui/Image.h"

#include "platform/engine/ComponentType.h"
#include "platform/engine/Object.h"

namespace ui {

void Image::Describe(engine::TypeBuilder<Image>& t) {
  t.Field("sprite", &Image::sprite)
      .Field("color", &Image::color)
      .Field("filled", &Image::filled)
      .Field("fillAmount", &Image::fillAmount)
      .Field("raycastTarget", &Image::raycastTarget)
      .Field("cornerRadius", &Image::cornerRadius)
      .Field("shadowColor", &Image::shadowColor)
      .Field("shadowOffset", &Image::shadowOffset);
}
RG_COMPONENT(Image)

Rect Image::filledScreenRect() const {
  auto* rt = object().GetComponent<RectTransform>();
  if (!rt) return {};
  Rect r = rt->screenRect();
  // Only the width shrinks, so the left edge stays put: 200 pixels at 0.25 leave 50. The field is
  // public and can bypass SetFillAmount, hence the clamp here.
  if (filled) r.width *= engine::Clamp01(fillAmount);
  return r;
}

void Image::SetFillAmount(float amount) { fillAmount = engine::Clamp01(amount); }

}  // namespace ui
