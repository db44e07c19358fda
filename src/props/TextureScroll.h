#pragma once
// Scrolls the texture of the MeshRenderer on its object by `speed` (texture
// units per second of game time, u and v), so a belt looks like it runs. The
// renderer gets its own material, so belts sharing one material each move once.
#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Math.h"

namespace render {
class MeshRenderer;
}

class TextureScroll : public engine::Component {
 public:
  engine::Vec2 speed{-1, 0};

  static void Describe(engine::TypeBuilder<TextureScroll>& t);

  void Update() override;

 private:
  engine::Ref<render::MeshRenderer> renderer_;  // the object's renderer, found on first use
};
