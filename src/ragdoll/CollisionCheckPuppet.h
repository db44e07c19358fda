#pragma once
// The damage watcher on every puppet bone: a hard hit against a "HitObject" prop
// at or above the handler's RagdollbreakForce, or the break of a joint marked
// fatal, kills the puppet. It is also the bone's identity card: the joint picker
// reads its RagdollNo and the hazards find the victim's handler through it.
#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"

class DragHandler;

class CollisionCheckPuppet : public engine::Component {
 public:
  // The handler of the character this bone belongs to; taken at creation from
  // the nearest GetDragHandlerRef on the bone's object or its ancestors.
  engine::Ref<DragHandler> dragHandler;
  // Which puppet of the mission the bone belongs to: 0 first, 1 second.
  int RagdollNo = 0;
  // When set, the break of a joint on this bone kills the puppet.
  bool isJointBroke = false;

  static void Describe(engine::TypeBuilder<CollisionCheckPuppet>& t);

  // Finds the handler through GetDragHandlerRef.
  void Awake() override;
  // The hard-hit rule.
  void OnCollisionEnter(const physics::Collision& collision) override;
  // The joint-break rule; the force is not looked at.
  void OnJointBreak(float breakForce) override;

  // The victim lookup of the hazards: the handler named by the watcher on
  // `toucher`, or null when it has no watcher or the watcher has no handler.
  static DragHandler* HandlerOf(const engine::Object* toucher);
  // The puppet number of the bone `toucher` (0 without a watcher), which tells
  // the handler which of its puppets died.
  static int RagdollNoOf(const engine::Object* toucher);
  // True when a contact of `speed` against an object on `otherLayer` kills with `breakForce`.
  static bool IsFatalHit(float speed, int otherLayer, float breakForce);
};
