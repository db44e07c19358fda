#pragma once
// The spring-joint dragger of the active-ragdoll characters on the layer
// "Player1": the limp timer and recovery of DragRigidbody, without its joint
// and fall rules. The grab ray hits every layer but layer 8.
#include "platform/engine/Handle.h"
#include "ragdoll/SpringJointDragger.h"

namespace kit {
class RagdollCharacterController;
}
class GameManager;

class DragPlayer : public SpringJointDragger {
 public:
  engine::Ref<kit::RagdollCharacterController> activeRbController;  // the grabbed character's controller
  bool isDrag = false;                                              // a held drag with the limp timer running
  int BrakeObjectCounter = 0;                                       // scene value; not read
  bool isDead = false;               // the character is dead (set by its limbs' damage watchers)
  engine::Ref<GameManager> Manager;  // receives the first-drag notice; GameManager.Instance when empty
  float maxTimer = 0.5f;             // seconds of holding after which the character goes limp

  static void Describe(engine::TypeBuilder<DragPlayer>& t);

  void Start() override;
  // The line, then the limp timer.
  void FixedUpdate() override;

  float timer() const { return timer_; }

 protected:
  int RayMask() const override { return ~(1 << 8); }
  bool Accepts(int layer) const override;
  void OnGrabStart() override;
  void OnGrabRelease() override;

 private:
  float timer_ = 0;
};
