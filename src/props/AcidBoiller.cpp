/*
 * Kills a puppet when one of its colliders on the "Ragdoll" layer enters this trigger.
 */
#include "props/AcidBoiller.h"

#include "platform/engine/Object.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Layers.h"
#include "ragdoll/CollisionCheckPuppet.h"
#include "ragdoll/DragHandler.h"

RG_COMPONENT(AcidBoiller)

void AcidBoiller::Describe(engine::TypeBuilder<AcidBoiller>& t) { t.Field("_dragHandler", &AcidBoiller::_dragHandler); }

void AcidBoiller::OnTriggerEnter(physics::Collider& other) {
  if (other.object().layer() != physics::Layers::NameToLayer("Ragdoll")) return;
  DragHandler* victim = CollisionCheckPuppet::HandlerOf(&other.object());
  // A collider on that layer may have no handler; it is then ignored and _dragHandler keeps its
  // earlier value.
  if (!victim) return;
  _dragHandler.Reset(victim);
  victim->KillPuppet(CollisionCheckPuppet::RagdollNoOf(&other.object()));
}
