#include "game/LoadingBar.h"

#include <algorithm>

#include "platform/engine/Time.h"

void LoadingBar::Describe(engine::TypeBuilder<LoadingBar>& t) {
  t.Field("time", &LoadingBar::time)
      .Field("loadingBar", &LoadingBar::loadingBar)
      .Field("SceneName", &LoadingBar::SceneName);
}

void LoadingBar::LoadScene(float Timer, std::string _sceneName) {
  StartRoutine(BarRoutine(Timer), "BarRoutine");
  SceneName = std::move(_sceneName);
}

engine::Routine LoadingBar::BarRoutine(float duration) {
  time = 0;
  while (time < duration) {
    SetFill(time / std::max(duration, 0.2f));
    time += engine::Time::deltaTime();
    // The load starts in the step whose time reaches the length: frame steps
    // that add up to it exactly (1/64, 0.125, 0.25 s) land on it, not past it.
    if (time >= duration) break;
    co_await engine::EndOfFrame{};
  }
  StartRoutine(LoadRoutine(), "LoadRoutine");
}

void LoadingBar::SetFill(float fill) {
  if (loadingBar) loadingBar->SetFillAmount(fill);
}
