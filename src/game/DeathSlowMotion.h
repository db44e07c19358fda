#pragma once
// The slow-motion beat of a death: for a moment after a character dies the
// whole game runs at a third of its speed, so the hit reads, then it goes back
// to exactly normal speed.
//
// It only ever takes the time scale from normal speed and gives it back the
// same way:
// - a death while a beat runs neither restarts nor lengthens it;
// - a death while someone else holds the time scale (the stage's slow-motion
//   switch, the no-internet freeze, an ad that holds the game) has no beat;
// - while the game is frozen (time scale 0) the beat waits and then goes on;
// - when someone else sets another time scale during the beat, the beat ends
//   there and leaves their value alone;
// - torn down while it runs (the scene reloads), it puts normal speed back, so
//   it never leaks into the next mission.
//
// The beat lasts `seconds` of real time, so its length does not depend on the
// slowed clock. The death report of the gameplay controller plays it.
#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"

class DeathSlowMotion : public engine::Component {
 public:
  float timeScale = 0.35f;  // the game's speed during the beat
  float seconds = 0.3f;     // real-time length of the beat

  static void Describe(engine::TypeBuilder<DeathSlowMotion>& t);

  // --- Hooks. ---
  // Counts the beat down on real time; ends it at normal speed.
  void Update() override;
  // Normal speed back when torn down mid-beat.
  void OnDestroy() override;

  // --- Operations. ---
  // Starts a beat when the game runs at normal speed and no beat runs.
  void Play();

  bool playing() const { return playing_; }

 private:
  bool playing_ = false;
  float left_ = 0;
};
