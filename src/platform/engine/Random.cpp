/*
 * Draws numbers and points from one process-wide generator, so results repeat only with the same
 * seed and order of calls.
 */
#include "platform/engine/Random.h"

namespace engine {

std::mt19937_64& Random::generator() {
  static std::mt19937_64 g(12345);
  return g;
}

void Random::Seed(std::uint64_t seed) { generator().seed(seed); }

int Random::Range(int lo, int hi) {
  if (hi <= lo) return lo;
  return lo + int(generator()() % std::uint64_t(hi - lo));
}

// The top 53 bits divided by 2^53 - 1 can reach both 0 and 1.
float Random::value() { return float(double(generator()() >> 11) * (1.0 / 9007199254740991.0)); }

float Random::Range(float lo, float hi) { return lo + (hi - lo) * value(); }

Vec3 Random::insideUnitSphere() {
  for (;;) {
    Vec3 v{Range(-1.f, 1.f), Range(-1.f, 1.f), Range(-1.f, 1.f)};
    if (v.SqrLength() <= 1.0f) return v;
  }
}

Vec3 Random::onUnitSphere() {
  for (;;) {
    Vec3 v = insideUnitSphere();
    // Points within 0.01 of the centre are redrawn, as normalizing needs a usable length.
    if (v.SqrLength() > 1e-4f) return v.Normalized();
  }
}

}  // namespace engine
