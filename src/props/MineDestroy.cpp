/*
 * Handles a mine's single explosion: the first contact shows the effect and hides the mesh, then
 * the touching object is looked up as a puppet bone and its puppet killed.
 */
#include "props/MineDestroy.h"

#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/physics/Collision.h"
#include "platform/render/MeshRenderer.h"
#include "ragdoll/CollisionCheckPuppet.h"
#include "ragdoll/DragHandler.h"

RG_COMPONENT(MineDestroy)

void MineDestroy::Describe(engine::TypeBuilder<MineDestroy>& t) {
  t.Field("explosionParticle", &MineDestroy::explosionParticle).Field("_dragHandler", &MineDestroy::_dragHandler);
}

void MineDestroy::OnCollisionEnter(const physics::Collision& collision) {
  // Set before anything else, so further bones landing on the mine do nothing. A first contact by
  // something other than a puppet uses the mine up too.
  if (isCollide_) return;
  isCollide_ = true;
  if (engine::Object* effect = explosionParticle.get()) effect->SetActive(true);
  else engine::Log::Warning("MineDestroy on " + object().name() + ": no explosionParticle to show");
  // The mesh goes; the collider stays in place.
  if (auto* mesh = object().GetComponent<render::MeshRenderer>()) mesh->SetEnabled(false);
  DragHandler* victim = CollisionCheckPuppet::HandlerOf(collision.object);
  if (!victim) return;
  _dragHandler.Reset(victim);
  victim->KillPuppet(CollisionCheckPuppet::RagdollNoOf(collision.object));
}
