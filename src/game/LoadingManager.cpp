/*
 * Brackets the base class's timed bar with an ad banner: the banner goes up before the bar starts,
 * and the load routine takes it down just before it starts the scene load.
 */
#include "game/LoadingManager.h"

#include "ads/RemoteValues.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

void LoadingManager::Describe(engine::TypeBuilder<LoadingManager>& t) { t.Base<LoadingBar>(); }

void LoadingManager::LoadScene(float Timer, std::string _sceneName) {
  if (RemoteValues::Instance) RemoteValues::Instance->Show_LoadingScreen_SquareBanner_Ad();
  else engine::Log::Warning("LoadingManager: no RemoteValues is running; no square banner");
  LoadingBar::LoadScene(Timer, std::move(_sceneName));
}

engine::Routine LoadingManager::LoadRoutine() {
  // Counted in real time, so the game's time scale does not stretch this wait.
  co_await engine::WaitForSecondsRealtime{0.1f};
  if (RemoteValues::Instance) RemoteValues::Instance->Hide_All_SquareBanner_Ad();
  operation = engine().LoadSceneAsync(SceneName);
}

RG_COMPONENT(LoadingManager)
