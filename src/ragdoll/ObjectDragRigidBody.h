#pragma once
// The spring-joint dragger of props on the layers "HitObject" and "DragOnly".
// A grab sends the first-drag notice. On every touch whose ray hit a
// non-kinematic body (grabbed or not) it can pin its own object to the plane
// z = 0 (lockZPos) or x = 0 (lockXPos). The grab ray hits every layer but layer 8.
#include "platform/engine/Handle.h"
#include "ragdoll/SpringJointDragger.h"

class GameManager;

class ObjectDragRigidBody : public SpringJointDragger {
 public:
  bool lockZPos = false;             // pin the own object's z to 0
  bool lockXPos = false;             // pin the own object's x to 0
  engine::Ref<GameManager> Manager;  // receives the first-drag notice; GameManager.Instance when empty

  static void Describe(engine::TypeBuilder<ObjectDragRigidBody>& t);

  void Start() override;

 protected:
  int RayMask() const override { return ~(1 << 8); }
  bool Accepts(int layer) const override;
  void OnRayHitBody() override;
  void OnGrabStart() override;
  const char* DraggerName() const override { return "Rigidbody Object dragger"; }
};
