#pragma once
// The first scene's splash: counts the launch in stored settings, fills its
// bar for 4 s and then loads "GamePlay Puppet".
#include "game/LoadingBar.h"

class Splash : public LoadingBar {
 public:
  static void Describe(engine::TypeBuilder<Splash>& t);

  // --- Hooks. ---
  // Counts the launch ("GameCounter", "ShowAdOpen"), then starts the 4 s bar.
  void Start() override;

 protected:
  // Waits 0.1 s of real time, then loads SceneName.
  engine::Routine LoadRoutine() override;
};
