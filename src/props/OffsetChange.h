#pragma once
// Scrolls a material's main texture along its v axis at a steady rate of game
// time (slow motion slows it too). The material is shared, so every object
// that uses it scrolls together.
#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/render/Material.h"

class OffsetChange : public engine::Component {
 public:
  render::MaterialRef mat;  // the material whose main texture scrolls

  static void Describe(engine::TypeBuilder<OffsetChange>& t);

  // --- Hooks. ---
  // Sets the offset to (0, game time × scroll speed).
  void Update() override;

  // --- Operations. ---
  // Texture widths per second of game time.
  float scrollSpeed() const { return scrollSpeed_; }

 private:
  float scrollSpeed_ = 0.5f;
};
