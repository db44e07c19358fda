#pragma once
// The gameplay scene's loading panel: the caller activates the panel and asks
// for a named scene after a bar of a given length; the loading-screen square
// banner is shown while the bar runs and hidden just before the load.
#include "game/LoadingBar.h"

class LoadingManager : public LoadingBar {
 public:
  static void Describe(engine::TypeBuilder<LoadingManager>& t);

  // --- Operations. ---
  // Shows the square banner, then starts a bar of `Timer` seconds before loading `_sceneName`.
  void LoadScene(float Timer, std::string _sceneName) override;

 protected:
  // Waits 0.1 s of real time, hides the square banners, then loads SceneName.
  engine::Routine LoadRoutine() override;
};
