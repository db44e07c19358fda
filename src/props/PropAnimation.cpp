/*
 * Records the starting pose on the first enable, then blends from it to the target in Update until
 * done_ is set.
 */
#include "props/PropAnimation.h"

#include "platform/engine/Object.h"
#include "platform/engine/Time.h"

RG_COMPONENT(PropAnimation)

void PropAnimation::Describe(engine::TypeBuilder<PropAnimation>& t) {
  t.Field("targetLocalPosition", &PropAnimation::targetLocalPosition)
      .Field("targetLocalEuler", &PropAnimation::targetLocalEuler)
      .Field("duration", &PropAnimation::duration);
}

void PropAnimation::OnEnable() {
  // playing_ is not cleared again, so a later enable carries on from elapsed_ instead of taking a
  // new starting pose.
  if (playing_) return;
  playing_ = true;
  elapsed_ = 0;
  fromPosition_ = object().localPosition();
  fromRotation_ = object().localRotation();
}

void PropAnimation::Update() {
  if (!playing_ || done_) return;
  elapsed_ += engine::Time::deltaTime();
  // Clamped so a long last frame lands exactly on the target.
  const float t = duration > 0 ? engine::Clamp01(elapsed_ / duration) : 1.0f;
  object().SetLocalPosition(engine::Lerp(fromPosition_, targetLocalPosition, t));
  object().SetLocalRotation(engine::Quat::Slerp(fromRotation_, engine::Quat::Euler(targetLocalEuler), t));
  if (t >= 1) done_ = true;
}
