#pragma once
// The progress bar shared by the splash and the loading panel: fills with game
// time for a given duration, then starts the load routine once. The bar only
// pretends to show progress; nothing waits on the real load.
#include <string>

#include "platform/engine/AsyncOperation.h"
#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/ui/Image.h"

class LoadingBar : public engine::Component {
 public:
  float time = 0;                     // seconds of game time since the bar started
  engine::Ref<ui::Image> loadingBar;  // the bar; its fill runs from 0 towards 1
  engine::AsyncHandle operation;      // the scene load handle; not used by any operation
  std::string SceneName;              // the scene to load when the bar is done

  static void Describe(engine::TypeBuilder<LoadingBar>& t);

  // --- Operations. ---
  // Starts a bar of `Timer` seconds, then loads `_sceneName`.
  virtual void LoadScene(float Timer, std::string _sceneName);

 protected:
  // Runs after the bar is full: waits, then starts the scene load.
  virtual engine::Routine LoadRoutine() = 0;
  // Sets the bar's fill (0 to 1).
  void SetFill(float fill);

 private:
  engine::Routine BarRoutine(float duration);
};
