#include "game/DeathSlowMotion.h"

#include "platform/engine/Time.h"

RG_COMPONENT(DeathSlowMotion)

void DeathSlowMotion::Describe(engine::TypeBuilder<DeathSlowMotion>& t) {
  t.Field("timeScale", &DeathSlowMotion::timeScale)
      .Field("seconds", &DeathSlowMotion::seconds)
      .Operation("Play", &DeathSlowMotion::Play);
}

void DeathSlowMotion::Play() {
  if (playing_) return;
  if (engine::Time::timeScale() != 1.0f) return;
  if (seconds <= 0 || timeScale <= 0 || timeScale >= 1) return;
  playing_ = true;
  left_ = seconds;
  engine::Time::SetTimeScale(timeScale);
}

void DeathSlowMotion::Update() {
  if (!playing_) return;
  const float now = engine::Time::timeScale();
  // Frozen (an ad or a panel holds the game): wait for the game to run again.
  if (now == 0) return;
  if (now != timeScale) {
    // Someone else set the speed; it is theirs now.
    playing_ = false;
    return;
  }
  left_ -= engine::Time::unscaledDeltaTime();
  if (left_ > 0) return;
  playing_ = false;
  engine::Time::SetTimeScale(1);
}

void DeathSlowMotion::OnDestroy() {
  if (playing_ && engine::Time::timeScale() == timeScale) engine::Time::SetTimeScale(1);
  playing_ = false;
}
