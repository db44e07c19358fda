/*
 * Registers the sprite component's fields with the engine and works out the world box its quad
 * fills.
 */
#include "platform/render/SpriteRenderer.h"

#include "platform/engine/ComponentType.h"
#include "platform/engine/Object.h"

namespace render {

void SpriteRenderer::Describe(engine::TypeBuilder<SpriteRenderer>& t) {
  t.Field("sprite", &SpriteRenderer::sprite)
      .Field("color", &SpriteRenderer::color)
      .Field("sortingOrder", &SpriteRenderer::sortingOrder);
}
RG_COMPONENT(SpriteRenderer)

engine::Bounds SpriteRenderer::bounds() const {
  if (!sprite) return {object().position(), {}};
  const engine::Vec2 s = sprite->size();
  const engine::Mat4 m = object().localToWorld();
  // The pivot is a fraction of the size and sits on the object's origin: size 2 x 1 with pivot
  // (0.5, 0.5) starts at (-1, -0.5).
  const engine::Vec2 lo{-sprite->pivot.x * s.x, -sprite->pivot.y * s.y};
  engine::Bounds b{m.MultiplyPoint({lo.x, lo.y, 0}), {}};
  b.Encapsulate(m.MultiplyPoint({lo.x + s.x, lo.y, 0}));
  b.Encapsulate(m.MultiplyPoint({lo.x, lo.y + s.y, 0}));
  b.Encapsulate(m.MultiplyPoint({lo.x + s.x, lo.y + s.y, 0}));
  return b;
}

}  // namespace render
