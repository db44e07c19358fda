/*
 * Turns a whole ragdoll limp, with or without the death look on top. DeathLook resolves the
 * controller, then walks its limb list, painting, slackening and optionally kicking each limb, and
 * finally makes the controller itself limp. LimpParts only forwards to the controller, so paint
 * and strengths stay untouched.
 */
#include "platform/kit/ColliderSwitch.h"

#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/kit/LimbJoint.h"
#include "platform/kit/RagdollCharacterController.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"

namespace kit {

namespace {

// Renderers of a limb: on its object and on descendants that are not limbs themselves.
void PaintLimb(engine::Object& o, const render::MaterialRef& m, bool isLimbRoot) {
  // Stops at a nested limb, which gets its paint on its own turn in DeathLook's loop; isLimbRoot
  // lets the starting limb through.
  if (!isLimbRoot && o.GetComponent<LimbJoint>()) return;
  for (render::MeshRenderer* r : o.GetComponents<render::MeshRenderer>()) r->material = m;
  for (engine::Object* c : o.children()) PaintLimb(*c, m, false);
}

}  // namespace

void ColliderSwitch::Describe(engine::TypeBuilder<ColliderSwitch>& t) {
  t.Field("controller", &ColliderSwitch::controller)
      .Field("deathMaterial", &ColliderSwitch::deathMaterial)
      .Field("upwardKick", &ColliderSwitch::upwardKick)
      .Field("isDeathLook", &ColliderSwitch::isDeathLook)
      .Operation("DeathLook", &ColliderSwitch::DeathLook)
      .Operation("LimpParts", &ColliderSwitch::LimpParts);
}
RG_COMPONENT(ColliderSwitch)

void ColliderSwitch::Awake() { Controller(); }

RagdollCharacterController* ColliderSwitch::Controller() {
  // The search result is cached in the field; while nothing is found, each call searches again.
  if (!controller) {
    RagdollCharacterController* c = object().GetComponentInParent<RagdollCharacterController>();
    if (!c) c = object().GetComponentInChildren<RagdollCharacterController>(true);
    controller.Reset(c);
  }
  return controller.get();
}

void ColliderSwitch::DeathLook() {
  RagdollCharacterController* c = Controller();
  if (!c) {
    engine::Log::Error("ColliderSwitch on \"" + object().name() + "\": no character controller; death look skipped");
    return;
  }
  isDeathLook = true;
  // A NaN or infinite kick becomes 0, so it never reaches the bodies' velocities.
  float kick = std::isfinite(upwardKick) ? upwardKick : 0;
  for (const auto& ref : c->limbs) {
    LimbJoint* limb = ref.get();
    if (!limb) continue;
    if (deathMaterial) PaintLimb(limb->object(), deathMaterial, true);
    // Zeroing the strengths outlasts the limp flag: a later Recover clears the flag, but the
    // drives stay at zero.
    limb->SetStrength(0);
    limb->SetPositionStrength(0);
    limb->MarkLimp(true);
    if (kick != 0)
      if (physics::Rigidbody* body = limb->body()) body->AddForce({0, kick, 0}, physics::ForceMode::VelocityChange);
  }
  // Brings the controller's own flag in line with its limbs and cancels a pending recovery.
  c->SetLimp(true);
}

void ColliderSwitch::LimpParts() {
  if (RagdollCharacterController* c = Controller()) c->LimpParts();
}

}  // namespace kit
