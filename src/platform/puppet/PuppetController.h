#pragma once
// Makes a ragdoll follow an animated target skeleton, blended by two weights:
//   pin weight    (0..1) pulls every bone toward its target bone's world position;
//   muscle weight (0..1) turns every joint toward its target bone's local rotation.
// Both act as forces and torques in each physics step (before the world steps),
// with strengths rising with the weight: a low pin weight leaves the body to
// physics, the standing weights (about 0.55 each) hold it up and stand it back up.
// Muscle torques act between a bone and its parent (equal and opposite), so
// muscles alone never lift or turn the body as a whole.
//
// The target's root follows the ragdoll: horizontally, whenever the pelvis is
// farther than `followDeadZone` from the target's pelvis, and vertically onto the
// ground below it, so a released puppet stands up where it landed.
//
// A bone whose joint broke, and everything below it, is left to physics.
//
// Disabled, it applies nothing: the bones are a free ragdoll. PuppetBuilder adds
// it and its bones; other code only sets the weights.
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Math.h"

namespace physics {
class Joint;
class Rigidbody;
}  // namespace physics

namespace puppet {

class PuppetController : public engine::Component {
 public:
  float pinWeight = 1;                     // 0..1, how strongly bones are pinned to the target
  float muscleWeight = 1;                  // 0..1, how strongly joints follow the target's rotations
  float pinSpring = 400;                   // pin stiffness (1/s²) at weight 1; scales with weight²
  float pinDamping = 0.8f;                 // pin damping ratio
  float maxPinAcceleration = 60;           // cap on the pin's acceleration per bone, m/s² (positive)
  float muscleSpring = 250;                // muscle stiffness (1/s²) at weight 1; scales with weight
  float muscleDamping = 0.7f;              // muscle damping ratio
  float maxMuscleAcceleration = 300;       // cap on the muscle's angular acceleration, rad/s² (positive)
  float followDeadZone = 0.25f;            // horizontal slack before the target is dragged along
  bool groundTarget = true;                // keep the target's root on the ground below it
  engine::Ref<engine::Object> targetRoot;  // root of the target skeleton

  static void Describe(engine::TypeBuilder<PuppetController>& t);

  // --- Hooks. ---
  // Moves the target along and applies the pin forces and muscle torques.
  void FixedUpdate() override;
  // The next enabling starts from fresh target velocities; wakes the bones.
  void OnEnable() override;
  // Wakes the bones, so a body at rest falls as a free ragdoll.
  void OnDisable() override;

  // --- Operations. ---
  // Sets both weights (each clamped to 0..1), pin weight first.
  void SetWeights(float pin, float muscle);
  // Adds a bone: its physical object (with a rigid body), its target bone and the
  // index of its parent bone (-1 for the root). Called by PuppetBuilder.
  void AddBone(engine::Object* bone, engine::Object* target, int parent);
  // Number of bones and their objects (index order: parents first).
  int boneCount() const { return int(bones_.size()); }
  engine::Object* bone(int index) const;
  engine::Object* targetBone(int index) const;
  // Keeps two bones from colliding with each other (applied once their bodies exist).
  void IgnoreCollision(int a, int b);
  // One step of target following, pins and muscles for a step of `dt` seconds.
  void ApplyForces(float dt);
  // Wakes every sleeping bone.
  void WakeBones();
  // Moves the target's root so its pelvis is over the ragdoll's pelvis.
  void SnapTargetToRagdoll();

 private:
  struct Bone {
    engine::Ref<engine::Object> object;
    engine::Ref<physics::Rigidbody> body;
    engine::Ref<engine::Object> target;
    engine::Ref<physics::Joint> joint;  // to the parent bone; empty once broken
    bool jointed = false;               // it had a joint when added
    int parent = -1;
    engine::Vec3 lastTarget;
    bool hasLastTarget = false;
  };
  struct Pose {
    engine::Vec3 position;
    engine::Quat rotation;
  };
  struct IgnoredPair {
    int a, b;
  };
  void FollowRagdoll();
  void ApplyIgnoredPairs();
  // World poses of the bones' (or the targets') objects, one per bone, parents
  // first: each from its parent's when it is that object's child at a scale of
  // one, else as the object gives it.
  void ComputePoses(const std::vector<engine::Object*>& objects, std::vector<Pose>& out) const;
  std::vector<Bone> bones_;
  std::vector<int> parents_;  // each bone's parent index, side by side for the pose passes
  std::vector<IgnoredPair> ignored_;
  std::vector<std::pair<physics::Rigidbody*, physics::Rigidbody*>> pairsToTell_;  // scratch for the pass
  std::vector<Pose> bonePoses_, targetPoses_;
  std::vector<engine::Object*> boneObjects_, targetObjects_;  // scratch for the pass
  std::vector<physics::Rigidbody*> bodies_;                   // scratch for the pass
  std::vector<char> detached_;
  // The structure version at the last pass over the ignored pairs, and whether
  // that pass saw every pair and bone there is now.
  std::uint64_t pairsCheckedAt_ = 0;
  bool pairsKnown_ = false;
  int stepsSinceProbe_ = 1 << 20;
  engine::Vec3 probedAt_;
};

}  // namespace puppet
