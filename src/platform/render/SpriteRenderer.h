#pragma once
// Draws a sprite as an upright quad in the world (facing a camera looking along
// +z), sized by the sprite's pixels per unit and the object's scale.
#include "platform/render/RenderComponent.h"
#include "platform/render/Sprite.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace render {

class SpriteRenderer : public RenderComponent {
 public:
  // The image drawn; swappable at any time. Empty draws nothing.
  SpriteRef sprite;
  // Tint multiplied with the image.
  engine::Color color = engine::Color::White();
  // Higher orders draw later (on top) among sprites.
  int sortingOrder = 0;

  static void Describe(engine::TypeBuilder<SpriteRenderer>& t);

  engine::Bounds bounds() const override;
};

}  // namespace render
