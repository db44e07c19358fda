#pragma once
// Bubbles on a pool's surface: at creation it puts `count` small spheres under
// its object; each rises from a point of the `area` (half sizes along x and z,
// around the object), swells to `size` over `life` seconds, pops and starts
// again somewhere else, the bubbles out of step with each other. Only drawn:
// the spheres have no collider. Their places come from their own seeded
// sequence, not the game's random source.
#include <cstdint>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Math.h"
#include "platform/render/Material.h"

class AcidBubbles : public engine::Component {
 public:
  int count = 7;
  engine::Vec2 area{1.2f, 1.2f};
  float size = 0.28f;
  float life = 1.4f;
  float rise = 0.12f;  // metres a bubble rises while it swells
  render::MaterialRef material;
  int seed = 1;

  static void Describe(engine::TypeBuilder<AcidBubbles>& t);

  void Awake() override;
  void Update() override;

  const std::vector<engine::Object*>& bubbles() const { return bubbles_; }

 private:
  struct Bubble {
    engine::Vec3 spot;
    float age = 0;
  };
  engine::Vec3 NewSpot();
  std::vector<engine::Object*> bubbles_;
  std::vector<Bubble> state_;
  std::uint64_t rng_ = 0;
};
