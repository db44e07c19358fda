#pragma once
// The spring-joint dragger of the active-ragdoll characters on the layer
// "Player": holding a character for more than maxTimer seconds makes it limp;
// after release the kit's controller recovers it 2 s later unless it is dead.
// While the character hangs in a joint (isInJoint) the limp rule is suspended;
// once it fell free of the joint (isFreeFall) every grab resets the kit's fall
// measurement and every release restarts it.
#include "platform/engine/Handle.h"
#include "ragdoll/SpringJointDragger.h"

namespace kit {
class RagdollCharacterController;
}
class GameManager;

class DragRigidbody : public SpringJointDragger {
 public:
  engine::Ref<kit::RagdollCharacterController> activeRbController;  // the grabbed character's controller
  bool isDrag = false;                                              // a held drag with the limp timer running
  int BrakeObjectCounter = 0;                                       // scene value; not read
  bool isDead = false;               // the character is dead (set by its limbs' damage watchers)
  bool isFreeFall = false;           // the character fell free of its holding joint
  bool isInJoint = false;            // the character hangs in a joint
  engine::Ref<GameManager> Manager;  // receives the first-drag notice; GameManager.Instance when empty
  int mask = 0;                      // layers the grab ray may hit
  float maxTimer = 0.5f;             // seconds of holding after which the character goes limp

  static void Describe(engine::TypeBuilder<DragRigidbody>& t);

  void Start() override;
  // The line, then the limp timer.
  void FixedUpdate() override;

  float timer() const { return timer_; }

 protected:
  int RayMask() const override { return mask; }
  bool Accepts(int layer) const override;
  void OnGrabStart() override;
  void OnGrabRelease() override;

 private:
  float timer_ = 0;
};
