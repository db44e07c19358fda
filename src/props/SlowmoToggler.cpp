#include "props/SlowmoToggler.h"

#include "platform/engine/Time.h"

RG_COMPONENT(SlowmoToggler)

void SlowmoToggler::Describe(engine::TypeBuilder<SlowmoToggler>& t) { t.Operation("Slowmo", &SlowmoToggler::Slowmo); }

void SlowmoToggler::Slowmo(bool slowmo) {
  slowmoOn_ = slowmo;
  engine::Time::SetTimeScale(slowmo ? kSlowScale : 1.0f);
}

void SlowmoToggler::OnDestroy() {
  // Only undo our own slow motion: a time scale someone else set (the
  // no-internet freeze) is theirs to restore.
  if (slowmoOn_ && engine::Time::timeScale() == kSlowScale) engine::Time::SetTimeScale(1);
  slowmoOn_ = false;
}
