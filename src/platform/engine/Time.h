#pragma once
// The engine's clocks. Read through engine::Time from anywhere on the main thread.
//
// Each frame: real delta = the frame's wall (or fixed headless) time; game delta =
// min(real delta, kMaxDelta) × timeScale. Physics runs in fixed steps of
// kFixedDelta game seconds from an accumulator. A time scale of 0 stops the game
// clock, physics and every game-time timer; real-time waits go on.
#include <cstdint>

namespace engine {

class Time {
 public:
  static constexpr float kFixedDelta = 0.02f;
  static constexpr float kMaxDelta = 1.0f / 3.0f;

  // Game time since start (scaled), in seconds.
  static double time();
  // Real time since start, in seconds.
  static double realtimeSinceStartup();
  // Game-time delta of this frame; inside FixedUpdate and physics callbacks, kFixedDelta.
  static float deltaTime();
  static float unscaledDeltaTime();
  static float fixedDeltaTime() { return kFixedDelta; }
  static float timeScale();
  // Sets the global time scale (clamped to 0..100).
  static void SetTimeScale(float scale);
  static std::uint64_t frameCount();
  // True while the engine is running physics steps (FixedUpdate and physics events).
  static bool inFixedStep();
};

}  // namespace engine
