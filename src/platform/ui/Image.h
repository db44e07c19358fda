#pragma once
// A UI image: a sprite (or plain colour) filling its rectangle, tinted by
// `color`. With `filled` the image shows only its left `fillAmount` part
// (horizontal fill from the left, as loading and timer bars use). A corner
// radius rounds the corners (a radius of half the height makes a pill or, on a
// square, a disc); a shadow colour with some alpha draws the same shape once
// more under it, moved by the shadow offset (a raised button's darker lip).
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/render/Sprite.h"
#include "platform/ui/RectTransform.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace ui {

class Image : public engine::Component {
 public:
  // The image; empty draws a plain rectangle of `color`.
  render::SpriteRef sprite;
  engine::Color color = engine::Color::White();
  // Shows only the left part given by fillAmount.
  bool filled = false;
  // 0..1 (values outside are clamped when drawn).
  float fillAmount = 1;
  // Takes pointer presses (blocks world touches under it).
  bool raycastTarget = false;
  // Corner radius in the rectangle's own units; 0 keeps square corners. Larger
  // than half the shorter side acts as half of it.
  float cornerRadius = 0;
  // Drawn under the image when its alpha is above 0.
  engine::Color shadowColor{0, 0, 0, 0};
  engine::Vec2 shadowOffset{0, -6};

  static void Describe(engine::TypeBuilder<Image>& t);

  // The part of the rectangle drawn, in screen pixels (after the fill).
  Rect filledScreenRect() const;
  // Sets the fill amount, clamped to 0..1.
  void SetFillAmount(float amount);
};

}  // namespace ui
