/*
 * Adds a limp timer to SpringJointDragger through its grab hooks. OnGrabStart arms the timer,
 * FixedUpdate counts it and makes the character limp when it runs out, and OnGrabRelease disarms
 * it and asks for recovery. The flag isDrag means that the timer is armed, not that the grab is
 * still held.
 */
#include "ragdoll/DragPlayer.h"

#include "game/GameManager.h"
#include "platform/engine/Time.h"
#include "platform/kit/RagdollCharacterController.h"
#include "platform/physics/Layers.h"

RG_COMPONENT(DragPlayer)

void DragPlayer::Describe(engine::TypeBuilder<DragPlayer>& t) {
  t.Base<SpringJointDragger>()
      .Field("activeRbController", &DragPlayer::activeRbController)
      .Field("isDrag", &DragPlayer::isDrag)
      .Field("BrakeObjectCounter", &DragPlayer::BrakeObjectCounter)
      .Field("isDead", &DragPlayer::isDead)
      .Field("Manager", &DragPlayer::Manager)
      .Field("maxTimer", &DragPlayer::maxTimer);
}

void DragPlayer::Start() {
  SpringJointDragger::Start();
  // A character placed from a prefab cannot name the scene's controller.
  if (!Manager) Manager = GameManager::Instance;
}

bool DragPlayer::Accepts(int layer) const { return layer == physics::Layers::NameToLayer("Player1"); }

void DragPlayer::OnGrabStart() {
  kit::RagdollCharacterController* c = activeRbController.get();
  // Without a controller no timer is armed, but the first-drag notice is still sent.
  if (c) {
    isDrag = true;
    timer_ = 0;
  }
  FirstDragNotice(Manager.get());
}

void DragPlayer::OnGrabRelease() {
  kit::RagdollCharacterController* c = activeRbController.get();
  if (c) {
    isDrag = false;
    timer_ = 0;
    // Requested after short grabs too, whether or not the timer ran out.
    if (!isDead) c->RequestRecovery();
  }
}

void DragPlayer::FixedUpdate() {
  SpringJointDragger::FixedUpdate();
  if (!isDrag) return;
  if (timer_ < maxTimer) timer_ += engine::Time::fixedDeltaTime();
  if (timer_ >= maxTimer) {
    timer_ = 0;
    // Disarming here limits SetLimp to one call per grab, even if the hold goes on.
    isDrag = false;
    if (kit::RagdollCharacterController* c = activeRbController.get()) c->SetLimp(true);
  }
}
