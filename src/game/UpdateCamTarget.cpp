/*
 * Copies the target's position onto its own object each physics step; without a target it stays
 * put.
 */
#include "game/UpdateCamTarget.h"

#include "platform/engine/Object.h"

RG_COMPONENT(UpdateCamTarget)

void UpdateCamTarget::Describe(engine::TypeBuilder<UpdateCamTarget>& t) {
  t.Field("targetPos", &UpdateCamTarget::targetPos);
}

void UpdateCamTarget::FixedUpdate() {
  if (engine::Object* t = targetPos.get()) object().SetPosition(t->position());
}
