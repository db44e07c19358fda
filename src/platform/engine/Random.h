#pragma once
// The engine's seeded random source; headless runs seed it for determinism.
#include <cstdint>
#include <random>

#include "platform/engine/Math.h"

namespace engine {

class Random {
 public:
  static void Seed(std::uint64_t seed);
  // Integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  static int Range(int minInclusive, int maxExclusive);
  // Float in [min, max].
  static float Range(float min, float max);
  static float value();  // [0, 1]
  static Vec3 insideUnitSphere();
  static Vec3 onUnitSphere();
  static std::mt19937_64& generator();
};

}  // namespace engine
