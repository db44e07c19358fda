/*
 * Routes two causes of death, a hard hit and a joint break, through one latch, isBroke_, into
 * Death. Awake looks up the two possible draggers, and Death runs the same steps in KillThrough
 * for each one found.
 */
#include "props/CollisionCheck.h"

#include "platform/engine/Object.h"
#include "platform/kit/ColliderSwitch.h"
#include "platform/physics/Collision.h"
#include "platform/physics/ConfigurableJoint.h"
#include "platform/physics/Layers.h"
#include "ragdoll/DragPlayer.h"
#include "ragdoll/DragRigidbody.h"
#include "ragdoll/KitCharacterController.h"

RG_COMPONENT(CollisionCheck)

void CollisionCheck::Describe(engine::TypeBuilder<CollisionCheck>& t) {
  t.Field("RagdollForce", &CollisionCheck::RagdollForce)
      .Field("activeRagdoll", &CollisionCheck::activeRagdoll)
      .Field("activeRagdollPlayer", &CollisionCheck::activeRagdollPlayer)
      .Field("isJointBroke", &CollisionCheck::isJointBroke);
}

void CollisionCheck::Awake() {
  activeRagdoll.Reset(object().GetComponentInParent<DragRigidbody>());
  activeRagdollPlayer.Reset(object().GetComponentInParent<DragPlayer>());
}

void CollisionCheck::OnCollisionEnter(const physics::Collision& collision) {
  if (collision.relativeVelocity.Length() < RagdollForce) return;
  if (!collision.object || collision.object->layer() != physics::Layers::NameToLayer("HitObject")) return;
  if (isBroke_) return;
  // Set before Death, which drops the joint's breakForce to 0: if the joint then breaks,
  // OnJointBreak sees the latch and does not run the death again.
  isBroke_ = true;
  Death();
}

void CollisionCheck::OnJointBreak(float /*breakForce*/) {
  // A break not marked as fatal leaves the latch open, so a later hit can still kill.
  if (!isJointBroke || isBroke_) return;
  isBroke_ = true;
  Death();
}

namespace {

// The death steps for one dragger of the limb's character.
template <class Dragger>
void KillThrough(Dragger& dragger, engine::Object& limb) {
  dragger.isDead = true;
  // The derived controller gets its own call in place of MarkDead; a null controller fails both
  // tests and is skipped.
  if (auto* c = dynamic_cast<KitCharacterController*>(dragger.activeRbController.get())) c->GoLimpAfterDestruction();
  else if (kit::RagdollCharacterController* plain = dragger.activeRbController.get()) plain->MarkDead();
  if (auto* joint = limb.GetComponent<physics::ConfigurableJoint>()) joint->breakForce = 0;
  if (auto* look = dragger.object().template GetComponent<kit::ColliderSwitch>()) look->DeathLook();
}

}  // namespace

void CollisionCheck::Death() {
  // Two separate tests, not a choice: a character with both draggers has each marked dead.
  if (DragRigidbody* d = activeRagdoll.get()) KillThrough(*d, object());
  if (DragPlayer* d = activeRagdollPlayer.get()) KillThrough(*d, object());
}
