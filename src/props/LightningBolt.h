#pragma once
// Draws a strike as a jagged bolt: each time its object is switched on (the
// strike starts), the LineRenderer on it gets a new zig-zag of `segments`
// straight pieces from `length` / 2 above the object down to `length` / 2 below
// it, each inner corner pushed sideways (along world x) by up to `width` / 2, so
// the bolt stays inside the strike's lethal box. `glow`, when set, gets the same
// points (a wider, fainter line behind the bright core). `flash` is lit up while
// the bolt shows: the renderers under it (the storm cloud) are brightened by
// `flashAmount`, and get their colours back when the strike ends.
// The zig-zags come from their own seeded sequence, not the game's random source.
#include <cstdint>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Math.h"

namespace render {
class LineRenderer;
class MeshRenderer;
}  // namespace render

class LightningBolt : public engine::Component {
 public:
  float length = 4.6f;
  float width = 0.7f;
  int segments = 7;
  engine::Ref<render::LineRenderer> glow;
  engine::Ref<engine::Object> flash;
  float flashAmount = 0.45f;
  int seed = 1;

  static void Describe(engine::TypeBuilder<LightningBolt>& t);

  void OnEnable() override;
  void OnDisable() override;

  // A zig-zag from `top` to `bottom` (world points), `segments` pieces, corners
  // at most `width` / 2 off the straight line along x; `strike` picks the shape.
  static std::vector<engine::Vec3> Zigzag(engine::Vec3 top, engine::Vec3 bottom, int segments, float width,
                                          std::uint64_t strike);

  // Strikes drawn so far.
  int strikes() const { return strikes_; }

 private:
  int strikes_ = 0;
  std::vector<std::pair<engine::Ref<render::MeshRenderer>, engine::Color>> lit_;
};
