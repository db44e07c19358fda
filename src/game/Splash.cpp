/*
 * Records early launches in stored settings, then runs the inherited bar, which calls LoadRoutine
 * at its end.
 */
#include "game/Splash.h"

#include "platform/engine/Engine.h"

void Splash::Describe(engine::TypeBuilder<Splash>& t) { t.Base<LoadingBar>(); }

void Splash::Start() {
  engine::Prefs& prefs = engine().prefs();
  int counter = prefs.GetInt("GameCounter");
  // A launch that reads 0 stores 1; one that reads 1 sets ShowAdOpen and leaves the counter alone.
  if (counter == 0) prefs.SetInt("GameCounter", 1);
  else if (counter == 1) prefs.SetInt("ShowAdOpen", 1);
  LoadScene(4, "GamePlay Puppet");
}

engine::Routine Splash::LoadRoutine() {
  co_await engine::WaitForSecondsRealtime{0.1f};
  operation = engine().LoadSceneAsync(SceneName);
}

RG_COMPONENT(Splash)
