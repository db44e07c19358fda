/*
 * Keeps a character's limbs, limp state, delayed recovery and fall distance consistent. Limp
 * changes pass through SetLimp, which pushes the flag to every limb; a recovery request is a named
 * timer that ends in Recover. The fall measurement runs from both Update and FixedUpdate and keeps
 * the largest drop seen.
 */
#include "platform/kit/RagdollCharacterController.h"

#include <algorithm>

#include "platform/engine/Object.h"
#include "platform/kit/LimbJoint.h"

namespace kit {

void RagdollCharacterController::Describe(engine::TypeBuilder<RagdollCharacterController>& t) {
  t.Field("limbs", &RagdollCharacterController::limbs)
      .Field("isLimp", &RagdollCharacterController::isLimp)
      .Field("recoveryDelay", &RagdollCharacterController::recoveryDelay)
      .Field("isDead", &RagdollCharacterController::isDead)
      .Field("fallStarted", &RagdollCharacterController::fallStarted)
      .Field("fallDistance", &RagdollCharacterController::fallDistance)
      .Operation("Recover", &RagdollCharacterController::Recover)
      .Operation("LimpParts", &RagdollCharacterController::LimpParts)
      .Operation("ResetFall", &RagdollCharacterController::ResetFall)
      .Operation("StartFall", &RagdollCharacterController::StartFall);
}
RG_COMPONENT(RagdollCharacterController)

void RagdollCharacterController::Awake() {
  // A list filled beforehand is kept as it is, order included, because its first entry serves as
  // root.
  if (limbs.empty())
    for (LimbJoint* l : object().GetComponentsInChildren<LimbJoint>(true)) limbs.emplace_back(l);
  // Applied only when limp, so limbs that start limp on their own are not cleared here.
  if (isLimp) ApplyLimp();
  appliedLimp_ = isLimp;
  if (fallStarted) StartFall();
}

void RagdollCharacterController::FixedUpdate() {
  // Going through SetLimp makes a directly written flag cancel a pending recovery too.
  if (isLimp != appliedLimp_) SetLimp(isLimp);
  MeasureFall();
}

void RagdollCharacterController::Update() { MeasureFall(); }

void RagdollCharacterController::MeasureFall() {
  if (!fallStarted) return;
  LimbJoint* root = rootLimb();
  if (!root) return;
  float y = root->object().position().y;
  // The origin is taken here when fallStarted was written directly or the root was missing at
  // StartFall.
  if (!fallOriginSet_) {
    fallOrigin_ = y;
    fallOriginSet_ = true;
  }
  // From origin 5, a root at 3 gives 2; bouncing back to 4 gives a drop of 1, and the distance
  // stays 2.
  fallDistance = std::max(fallDistance, fallOrigin_ - y);
}

void RagdollCharacterController::SetLimp(bool limp) {
  isLimp = limp;
  // Without this, a timer from an earlier request would end the new limp state too soon.
  if (limp) CancelInvoke("Recover");
  ApplyLimp();
}

void RagdollCharacterController::ApplyLimp() {
  appliedLimp_ = isLimp;
  for (const auto& l : limbs)
    if (LimbJoint* limb = l.get()) limb->MarkLimp(isLimp);
}

void RagdollCharacterController::RequestRecovery() {
  // Leaves one timer at most: with a delay of 2, requests at 0 s and 1 s recover once, at 3 s.
  CancelInvoke("Recover");
  Invoke("Recover", recoveryDelay);
}

bool RagdollCharacterController::recoveryPending() const { return IsInvoking("Recover"); }

void RagdollCharacterController::Recover() {
  // Asked when the timer fires, through the virtual IsDead, so a derived class's own notion of
  // death blocks recovery as well.
  if (IsDead()) return;
  SetLimp(false);
}

void RagdollCharacterController::LimpParts() {
  // The limbs keep their own strengths, so a later recovery gives them back.
  SetLimp(true);
}

void RagdollCharacterController::MarkDead() {
  isDead = true;
  // The limp state itself is left as it was.
  CancelInvoke("Recover");
}

void RagdollCharacterController::ResetFall() {
  fallStarted = false;
  fallDistance = 0;
  fallOriginSet_ = false;
}

void RagdollCharacterController::StartFall() {
  fallStarted = true;
  fallDistance = 0;
  // Cleared first, so that without a root limb MeasureFall sets the origin once one exists.
  fallOriginSet_ = false;
  if (LimbJoint* root = rootLimb()) {
    fallOrigin_ = root->object().position().y;
    fallOriginSet_ = true;
  }
}

// Can be null even with a filled list, when the first reference is empty, so callers check it.
LimbJoint* RagdollCharacterController::rootLimb() const { return limbs.empty() ? nullptr : limbs.front().get(); }

}  // namespace kit
