#pragma once
// On an object whose joint holds an active-ragdoll character: when that joint
// breaks, the character falls free and goes limp (no death), a finger holding
// it lets go, and a chosen object starts to float upward.
#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"

class DragRigidbody;

class jointBrakeCheck : public engine::Component {
 public:
  engine::Ref<engine::Object> ObjForForce;  // gets an upward float when the joint breaks
  engine::Ref<DragRigidbody> rigidBody;     // the dragger of the held character

  static void Describe(engine::TypeBuilder<jointBrakeCheck>& t);

  void OnJointBreak(float breakForce) override;
};
