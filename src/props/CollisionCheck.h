#pragma once
// The damage watcher on each limb of an active-ragdoll character: the limb's
// character dies when the limb hits a "HitObject" body at RagdollForce or faster,
// or when a joint on the limb breaks and the stage marked that break as fatal
// (isJointBroke). Each limb triggers once. The death marks the character's
// draggers dead, tells their character controllers (which report the death
// once per character), lets the limb come off and gives the death look.
#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"

class DragRigidbody;
class DragPlayer;

class CollisionCheck : public engine::Component {
 public:
  float RagdollForce = 10;                      // impact speed at or above which a hit kills
  engine::Ref<DragRigidbody> activeRagdoll;     // the character's "Player" dragger, if any
  engine::Ref<DragPlayer> activeRagdollPlayer;  // the character's "Player1" dragger, if any
  bool isJointBroke = false;                    // a joint break on this limb kills

  static void Describe(engine::TypeBuilder<CollisionCheck>& t);

  // Finds the draggers on the limb's object or above.
  void Awake() override;
  // The hard-hit rule.
  void OnCollisionEnter(const physics::Collision& collision) override;
  // The joint-break rule.
  void OnJointBreak(float breakForce) override;

  bool broke() const { return isBroke_; }

 private:
  void Death();
  bool isBroke_ = false;
};
