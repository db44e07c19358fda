/*
 * Extends SpringJointDragger with a limp timer and with rules for characters held by a joint or
 * falling free. The grab hooks arm and disarm the timer, and FixedUpdate counts it and makes the
 * character limp. Both hooks read isInJoint and isFreeFall afresh, so a change during a hold
 * affects the release.
 */
#include "ragdoll/DragRigidbody.h"

#include "game/GameManager.h"
#include "platform/engine/Time.h"
#include "platform/kit/RagdollCharacterController.h"
#include "platform/physics/Layers.h"

RG_COMPONENT(DragRigidbody)

void DragRigidbody::Describe(engine::TypeBuilder<DragRigidbody>& t) {
  t.Base<SpringJointDragger>()
      .Field("activeRbController", &DragRigidbody::activeRbController)
      .Field("isDrag", &DragRigidbody::isDrag)
      .Field("BrakeObjectCounter", &DragRigidbody::BrakeObjectCounter)
      .Field("isDead", &DragRigidbody::isDead)
      .Field("isFreeFall", &DragRigidbody::isFreeFall)
      .Field("isInJoint", &DragRigidbody::isInJoint)
      .Field("Manager", &DragRigidbody::Manager)
      .Field("mask", &DragRigidbody::mask)
      .Field("maxTimer", &DragRigidbody::maxTimer);
}

void DragRigidbody::Start() {
  SpringJointDragger::Start();
  // A character placed from a prefab cannot name the scene's controller.
  if (!Manager) Manager = GameManager::Instance;
}

bool DragRigidbody::Accepts(int layer) const { return layer == physics::Layers::NameToLayer("Player"); }

void DragRigidbody::OnGrabStart() {
  kit::RagdollCharacterController* c = activeRbController.get();
  if (c && !isInJoint) {
    isDrag = true;
    timer_ = 0;
  }
  // Independent of the joint test above: the fall is reset even when the timer was not armed.
  if (c && isFreeFall) c->ResetFall();
  FirstDragNotice(Manager.get());
}

void DragRigidbody::OnGrabRelease() {
  kit::RagdollCharacterController* c = activeRbController.get();
  // A character that left its joint during the hold passes this test, so it gets a recovery
  // request although its timer never ran.
  if (c && !isInJoint) {
    isDrag = false;
    timer_ = 0;
    if (!isDead) c->RequestRecovery();
  }
  if (c && isFreeFall) c->StartFall();
}

void DragRigidbody::FixedUpdate() {
  SpringJointDragger::FixedUpdate();
  if (!isDrag) return;
  if (timer_ < maxTimer) timer_ += engine::Time::fixedDeltaTime();
  // With maxTimer 0.5 and a 0.02 s step this is reached after about 25 steps; with maxTimer 0 it
  // is reached in the first.
  if (timer_ >= maxTimer) {
    timer_ = 0;
    isDrag = false;
    if (kit::RagdollCharacterController* c = activeRbController.get()) c->SetLimp(true);
  }
}
