/*
 * Turns the drag flag into one weight change per edge: each physics step compares it with the
 * state last applied and does nothing while they agree.
 */
#include "platform/puppet/DeathPose.h"

#include "platform/puppet/PuppetController.h"

namespace puppet {

void DeathPose::Describe(engine::TypeBuilder<DeathPose>& t) {
  t.Field("puppet", &DeathPose::puppet)
      .Field("isDragged", &DeathPose::isDragged)
      .Field("dragPinWeight", &DeathPose::dragPinWeight)
      .Field("dragMuscleWeight", &DeathPose::dragMuscleWeight);
}
RG_COMPONENT(DeathPose)

void DeathPose::FixedUpdate() {
  PuppetController* p = puppet.get();
  if (!p || isDragged == applied_) return;
  if (isDragged) {
    // Read before SetWeights overwrites both; the release branch hands them back.
    savedPin_ = p->pinWeight;
    savedMuscle_ = p->muscleWeight;
    p->SetWeights(dragPinWeight, dragMuscleWeight);
  } else {
    p->SetWeights(savedPin_, savedMuscle_);
  }
  applied_ = isDragged;
}

}  // namespace puppet
