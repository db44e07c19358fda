#pragma once
// The character controller of an active-ragdoll character: its limbs (entry 0 is
// the root limb), the limp state and its delayed recovery, and a fall measurement.
//
// Limp: every limb is marked limp at once (its joint drives go slack). Setting
// `isLimp` directly works too; the change is applied at the next physics step.
// Recovery: RequestRecovery clears the limp state `recoveryDelay` seconds of game
// time later, unless the character is dead by then (IsDead).
// Fall: while `fallStarted`, `fallDistance` is the largest drop of the root limb
// below its height when the measurement started.
//
// The game derives from this component to add its own death and mission flow;
// it overrides IsDead and adds its fields and operations (Describe with Base).
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"

namespace kit {

class LimbJoint;

class RagdollCharacterController : public engine::Component {
 public:
  std::vector<engine::Ref<LimbJoint>> limbs;  // entry 0 is the root limb
  bool isLimp = false;                        // limbs slack while set
  float recoveryDelay = 2;                    // seconds from a recovery request to recovery
  bool isDead = false;                        // set by MarkDead; blocks recovery
  bool fallStarted = false;                   // the fall measurement is running
  float fallDistance = 0;                     // measured drop of the root limb, metres

  static void Describe(engine::TypeBuilder<RagdollCharacterController>& t);

  // --- Hooks. ---
  // Collects the limbs below this object when `limbs` is empty.
  void Awake() override;
  // Applies a directly written limp flag and advances the fall measurement.
  void FixedUpdate() override;
  // Advances the fall measurement with the poses of the frame's physics steps.
  void Update() override;

  // --- Operations. ---
  // Sets or clears the limp state at once; going limp cancels a pending recovery.
  void SetLimp(bool limp);
  // Asks for recovery: the limp state is cleared recoveryDelay seconds from now
  // (a new request restarts the wait).
  void RequestRecovery();
  // Whether a recovery request is waiting.
  bool recoveryPending() const;
  // The delayed step of RequestRecovery (a named operation); does nothing when dead.
  void Recover();
  // Every limb slack at once (effective strength zero), without any death; a
  // later recovery restores the limbs' own strengths.
  void LimpParts();
  // Marks the character dead: no recovery from now on.
  void MarkDead();
  // Whether the character is dead; the game's controller may widen it.
  virtual bool IsDead() const { return isDead; }
  // Stops the fall measurement and clears it (start flag cleared, distance 0).
  void ResetFall();
  // Starts (restarts) the fall measurement from the root limb's current height.
  void StartFall();
  // The root limb (entry 0), or null.
  LimbJoint* rootLimb() const;

 private:
  void ApplyLimp();
  void MeasureFall();
  bool appliedLimp_ = false;
  bool fallOriginSet_ = false;
  float fallOrigin_ = 0;
};

}  // namespace kit
