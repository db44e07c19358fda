#include "game/LoadingBar.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

void LoadingBar::Describe(engine::TypeBuilder<LoadingBar>& t) {
  t.Field("time", &LoadingBar::time).Field("loadingBar", &LoadingBar::loadingBar).Field("SceneName", &LoadingBar::SceneName);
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
    if (time > duration) StartRoutine(LoadRoutine(), "LoadRoutine");
    co_await engine::EndOfFrame{};
  }
}

void LoadingBar::SetFill(float fill) {
  if (!loadingBar) return;
  const engine::FieldInfo* f = loadingBar->type().FindField("fillAmount");
  engine::NullResolver none;
  if (!f || !f->read(*loadingBar, nlohmann::json(fill), none).empty()) {
    engine::Log::Warning("LoadingBar on \"" + object().name() + "\": loadingBar has no fill amount; bar left empty");
    loadingBar.Reset();
  }
}
