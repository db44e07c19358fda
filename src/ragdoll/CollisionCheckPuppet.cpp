/*
 * Links a bone's physics events to the DragHandler of its character. Awake copies the handler
 * reference from an ancestor; collisions and joint breaks then report to KillPuppet with the
 * bone's RagdollNo, and other components use the static lookups to get from a touched object to
 * the same data.
 */
#include "ragdoll/CollisionCheckPuppet.h"

#include "platform/engine/Object.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Layers.h"
#include "ragdoll/DragHandler.h"
#include "ragdoll/GetDragHandlerRef.h"
#include "ragdoll/ImpactSparks.h"

RG_COMPONENT(CollisionCheckPuppet)

void CollisionCheckPuppet::Describe(engine::TypeBuilder<CollisionCheckPuppet>& t) {
  t.Field("dragHandler", &CollisionCheckPuppet::dragHandler)
      .Field("RagdollNo", &CollisionCheckPuppet::RagdollNo)
      .Field("isJointBroke", &CollisionCheckPuppet::isJointBroke);
}

void CollisionCheckPuppet::Awake() {
  auto* ref = object().GetComponentInParent<GetDragHandlerRef>();
  dragHandler = ref ? ref->_dragHandler : engine::Ref<DragHandler>();
}

DragHandler* CollisionCheckPuppet::HandlerOf(const engine::Object* toucher) {
  if (!toucher) return nullptr;
  auto* watcher = toucher->GetComponent<CollisionCheckPuppet>();
  return watcher ? watcher->dragHandler.get() : nullptr;
}

int CollisionCheckPuppet::RagdollNoOf(const engine::Object* toucher) {
  auto* watcher = toucher ? toucher->GetComponent<CollisionCheckPuppet>() : nullptr;
  return watcher ? watcher->RagdollNo : 0;
}

// With a breakForce of 20, a "HitObject" contact at 20 kills and one at 19.9 does not. A
// breakForce of 0 makes every such contact fatal.
bool CollisionCheckPuppet::IsFatalHit(float speed, int otherLayer, float breakForce) {
  // A speed equal to the threshold kills.
  return speed >= breakForce && otherLayer == physics::Layers::NameToLayer("HitObject");
}

void CollisionCheckPuppet::OnCollisionEnter(const physics::Collision& collision) {
  DragHandler* handler = dragHandler.get();
  if (!handler || !collision.object) return;
  const float speed = collision.relativeVelocity.Length();
  const bool hard = collision.object->layer() == physics::Layers::NameToLayer("HitObject");
  // Sparks have their own speed test and come before the fatal one, so a hit can spark without
  // killing. The contacts check guards front(), which must not be called on an empty list.
  if (hard && !collision.contacts.empty() && ImpactSparks::IsHardImpact(speed, handler->RagdollbreakForce))
    ImpactSparks::Spawn(object().scene(), collision.contacts.front().point);
  if (!IsFatalHit(speed, collision.object->layer(), handler->RagdollbreakForce)) return;
  handler->KillPuppet(RagdollNo);
}

void CollisionCheckPuppet::OnJointBreak(float) {
  if (!isJointBroke) return;
  if (DragHandler* handler = dragHandler.get()) handler->KillPuppet(RagdollNo);
}
