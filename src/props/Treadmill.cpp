/*
 * Answers a ragdoll bone entering the trigger by making its puppet limp through DragHandler,
 * raising isFloat and moving colliderObj to the "HitObject" layer.
 */
#include "props/Treadmill.h"

#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Layers.h"
#include "ragdoll/CollisionCheckPuppet.h"
#include "ragdoll/DragHandler.h"

RG_COMPONENT(Treadmill)

void Treadmill::Describe(engine::TypeBuilder<Treadmill>& t) {
  t.Field("_dragHandler", &Treadmill::_dragHandler)
      .Field("isFloat", &Treadmill::isFloat)
      .Field("colliderObj", &Treadmill::colliderObj);
}

void Treadmill::OnTriggerEnter(physics::Collider& other) {
  if (other.object().layer() != physics::Layers::NameToLayer("Ragdoll")) return;
  DragHandler* handler = CollisionCheckPuppet::HandlerOf(&other.object());
  // Returning here leaves the trigger active, so a later bone with a handler can still spring it.
  if (!handler) return;
  _dragHandler.Reset(handler);
  isFloat = true;
  // Every later release leaves the puppet limp.
  handler->changeWeigthOnStart = true;
  handler->PinWiegthOnReleaseDrag = kLimpWeight;
  handler->muscleWeigthOnReleaseDrag = kLimpWeight;
  // The release fields above act only when a drag is released; this call makes the first puppet
  // limp at once.
  handler->SetPuppetWeights(handler->puppetController.get(), kLimpWeight, kLimpWeight);
  if (engine::Object* hard = colliderObj.get()) hard->SetLayer(physics::Layers::NameToLayer("HitObject"));
  else engine::Log::Warning("Treadmill on " + object().name() + ": no colliderObj to make lethal");
  object().SetActive(false);
}
