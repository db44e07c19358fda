#include "props/jointBrakeCheck.h"

#include "platform/engine/Object.h"
#include "platform/kit/RagdollCharacterController.h"
#include "props/FloatRigidbody.h"
#include "ragdoll/DragRigidbody.h"

RG_COMPONENT(jointBrakeCheck)

void jointBrakeCheck::Describe(engine::TypeBuilder<jointBrakeCheck>& t) {
  t.Field("ObjForForce", &jointBrakeCheck::ObjForForce).Field("rigidBody", &jointBrakeCheck::rigidBody);
}

void jointBrakeCheck::OnJointBreak(float /*breakForce*/) {
  if (DragRigidbody* d = rigidBody.get()) {
    d->isFreeFall = true;
    d->isInJoint = false;
    if (kit::RagdollCharacterController* c = d->activeRbController.get()) c->LimpParts();
    // The holder is gone: a finger still holding the character lets go of it.
    d->LetGo();
  }
  if (engine::Object* o = ObjForForce.get()) o->AddComponent<FloatRigidbody>();
}
