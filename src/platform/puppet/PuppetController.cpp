#include "platform/puppet/PuppetController.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Time.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace puppet {

namespace {

using engine::Quat;
using engine::Vec3;

// `v` shortened to at most `max` (a positive number). Inlined: it runs twice per bone and step.
[[gnu::always_inline]] inline Vec3 ClampLength(Vec3 v, float max) {
  float l = v.Length();
  return l > max && l > 0 ? v * (max / l) : v;
}

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

void PuppetController::Describe(engine::TypeBuilder<PuppetController>& t) {
  using Self = PuppetController;
  // The two caps must be positive: a cap at or below zero would turn the pull around.
  t.Field(RG_FIELD(pinWeight))
      .Field(RG_FIELD(muscleWeight))
      .Field(RG_FIELD(pinSpring))
      .Field(RG_FIELD(pinDamping))
      .Field(RG_FIELD(maxPinAcceleration), engine::kPositive)
      .Field(RG_FIELD(muscleSpring))
      .Field(RG_FIELD(muscleDamping))
      .Field(RG_FIELD(maxMuscleAcceleration), engine::kPositive)
      .Field(RG_FIELD(followDeadZone))
      .Field(RG_FIELD(groundTarget))
      .Field(RG_FIELD(targetRoot))
      .Operation("SnapTargetToRagdoll", &PuppetController::SnapTargetToRagdoll);
}
RG_COMPONENT(PuppetController)

void PuppetController::OnEnable() {
  for (Bone& b : bones_) b.hasLastTarget = false;
  WakeBones();
}

void PuppetController::OnDisable() { WakeBones(); }

void PuppetController::WakeBones() {
  for (Bone& b : bones_)
    if (physics::Rigidbody* body = b.body.get())
      if (body->isActiveAndEnabled() && body->IsSleeping()) body->WakeUp();
}

void PuppetController::SetWeights(float pin, float muscle) {
  float p = std::isfinite(pin) ? engine::Clamp01(pin) : 0;
  float m = std::isfinite(muscle) ? engine::Clamp01(muscle) : 0;
  // A body at rest sleeps; new weights must reach it.
  if (p != pinWeight || m != muscleWeight) WakeBones();
  pinWeight = p;
  muscleWeight = m;
}

void PuppetController::AddBone(engine::Object* boneObject, engine::Object* target, int parent) {
  Bone b;
  b.object.Reset(boneObject);
  b.body.Reset(boneObject ? boneObject->GetComponent<physics::Rigidbody>() : nullptr);
  b.target.Reset(target);
  b.joint.Reset(boneObject ? boneObject->GetComponent<physics::Joint>() : nullptr);
  b.jointed = bool(b.joint);
  b.parent = parent >= 0 && parent < int(bones_.size()) ? parent : -1;
  parents_.push_back(b.parent);
  bones_.push_back(std::move(b));
  pairsKnown_ = false;
}

engine::Object* PuppetController::bone(int i) const {
  return i >= 0 && i < int(bones_.size()) ? bones_[i].object.get() : nullptr;
}

engine::Object* PuppetController::targetBone(int i) const {
  return i >= 0 && i < int(bones_.size()) ? bones_[i].target.get() : nullptr;
}

void PuppetController::IgnoreCollision(int a, int b) {
  if (a < 0 || b < 0 || a >= boneCount() || b >= boneCount() || a == b) return;
  ignored_.push_back({a, b});
  pairsKnown_ = false;
}

void PuppetController::FixedUpdate() { ApplyForces(engine::Time::fixedDeltaTime()); }

void PuppetController::ApplyIgnoredPairs() {
  // The world forgets a pair when either body is disabled or destroyed, so a
  // pair it does not know (new bones, or bones enabled again) is told again.
  // After a pass every pair whose bodies are both in the world is known, and
  // it stays so until a body is disabled, deactivated or destroyed, or one not
  // in the world joins it: each of those changes the structure version, so
  // while that version stands the pass is skipped.
  const std::uint64_t structure = engine::Object::structureVersion();
  if (pairsKnown_ && structure == pairsCheckedAt_) return;
  // Telling the world changes nothing the checks here read, so the pairs are
  // gathered first and told together (the world then syncs once, not per pair).
  pairsToTell_.clear();
  for (IgnoredPair& p : ignored_) {
    physics::Rigidbody* ra = bones_[p.a].body.get();
    physics::Rigidbody* rb = bones_[p.b].body.get();
    if (!ra || !rb || !ra->isActiveAndEnabled() || !rb->isActiveAndEnabled()) continue;
    pairsToTell_.emplace_back(ra, rb);
  }
  physics::Physics::IgnoreCollisions(pairsToTell_);
  // Taken before the pass: a change made while telling the world is seen next step.
  pairsCheckedAt_ = structure;
  pairsKnown_ = true;
}

void PuppetController::SnapTargetToRagdoll() {
  engine::Object* root = targetRoot.get();
  if (bones_.empty() || !root) return;
  engine::Object* pelvis = bones_[0].object.get();
  engine::Object* targetPelvis = bones_[0].target.get();
  if (!pelvis || !targetPelvis) return;
  Vec3 offset = pelvis->position() - targetPelvis->position();
  root->SetPosition(root->position() + Vec3{offset.x, 0, offset.z});
  for (Bone& b : bones_) b.hasLastTarget = false;
}

void PuppetController::FollowRagdoll() {
  engine::Object* root = targetRoot.get();
  if (bones_.empty() || !root) return;
  engine::Object* pelvis = bones_[0].object.get();
  engine::Object* targetPelvis = bones_[0].target.get();
  if (!pelvis || !targetPelvis) return;
  // Nothing here moves the root or the pelvis before the root is set at the
  // end (the ground probe only reads the world), so each is asked once.
  const Vec3 rootAt = root->position();
  const Vec3 pelvisAt = pelvis->position();
  Vec3 rootPos = rootAt;
  Vec3 offset = pelvisAt - targetPelvis->position();
  offset.y = 0;
  float d = offset.Length();
  float zone = std::max(0.0f, followDeadZone);
  if (d > zone && std::isfinite(d)) rootPos += offset * ((d - zone) / d);
  // The ground is probed when the target moved, and every few steps for moving ground.
  Vec3 moved = rootPos - probedAt_;
  if (groundTarget && (++stepsSinceProbe_ >= 10 || moved.x * moved.x + moved.z * moved.z > 1e-6f)) {
    stepsSinceProbe_ = 0;
    int ragdollLayer = physics::Layers::NameToLayer("Ragdoll");
    int mask = ragdollLayer >= 0 ? ~(1 << ragdollLayer) & physics::Layers::kDefaultRaycastLayers
                                 : physics::Layers::kDefaultRaycastLayers;
    // From the body's own height down, so a ledge above the puppet is not taken for its ground.
    engine::Ray down{{rootPos.x, pelvisAt.y, rootPos.z}, {0, -1, 0}};
    physics::RaycastHit hit;
    if (physics::Physics::Raycast(down, hit, 6, mask, physics::QueryTriggerInteraction::Ignore))
      rootPos.y = hit.point.y;
    probedAt_ = rootPos;
  }
  if (!(rootPos == rootAt)) root->SetPosition(rootPos);
}

void PuppetController::ComputePoses(const std::vector<engine::Object*>& objects, std::vector<Pose>& out) const {
  out.resize(objects.size());
  for (std::size_t i = 0; i < objects.size(); ++i) {
    engine::Object* o = objects[i];
    if (!o) {
      out[i] = {};
      continue;
    }
    const int parent = parents_[i];  // below i (see AddBone)
    engine::Object* parentObject = parent >= 0 ? objects[std::size_t(parent)] : nullptr;
    if (parentObject && o->parent() == parentObject && o->localScale() == Vec3::One()) {
      const Pose& p = out[std::size_t(parent)];
      out[i] = {p.position + p.rotation * o->localPosition(), p.rotation * o->localRotation()};
    } else {
      out[i] = {o->position(), o->rotation()};
    }
  }
}

void PuppetController::ApplyForces(float dt) {
  if (bones_.empty() || !(dt > 0)) return;
  ApplyIgnoredPairs();
  FollowRagdoll();

  float pin = engine::Clamp01(std::isfinite(pinWeight) ? pinWeight : 0);
  float muscle = engine::Clamp01(std::isfinite(muscleWeight) ? muscleWeight : 0);
  float kp = pin * pin * std::max(0.0f, pinSpring);
  float cp = 2 * std::max(0.0f, pinDamping) * std::sqrt(kp);
  float km = muscle * std::max(0.0f, muscleSpring);
  float cm = 2 * std::max(0.0f, muscleDamping) * std::sqrt(km);
  if (kp <= 0 && km <= 0) {
    for (Bone& b : bones_) b.hasLastTarget = false;
    return;
  }
  // Each bone's object, target and body, looked up once for the whole pass
  // (nothing in it destroys an object or a component).
  boneObjects_.resize(bones_.size());
  targetObjects_.resize(bones_.size());
  bodies_.resize(bones_.size());
  for (std::size_t i = 0; i < bones_.size(); ++i) {
    boneObjects_[i] = bones_[i].object.get();
    targetObjects_[i] = bones_[i].target.get();
    bodies_[i] = bones_[i].body.get();
  }
  ComputePoses(boneObjects_, bonePoses_);
  ComputePoses(targetObjects_, targetPoses_);
  detached_.assign(bones_.size(), 0);

  for (std::size_t i = 0; i < bones_.size(); ++i) {
    Bone& b = bones_[i];
    physics::Rigidbody* body = bodies_[i];
    engine::Object* target = targetObjects_[i];
    bool broken = b.jointed && (!b.joint || !b.joint->enabled());
    detached_[i] = (broken || (b.parent >= 0 && detached_[b.parent])) ? 1 : 0;
    if (!body || !target || !boneObjects_[i] || body->isKinematic || detached_[i]) continue;
    Vec3 tp = targetPoses_[i].position;
    Vec3 tv = b.hasLastTarget ? (tp - b.lastTarget) / dt : Vec3{};
    b.lastTarget = tp;
    b.hasLastTarget = true;

    // Pin: a damped spring from the bone's pivot toward the target's.
    if (kp > 0) {
      Vec3 a = (tp - bonePoses_[i].position) * kp + (tv - body->velocity()) * cp;
      a = ClampLength(a, maxPinAcceleration);
      if (Finite(a)) body->AddForce(a, physics::ForceMode::Acceleration);
    }

    // Muscle: turn this bone, relative to its parent, toward the target's local rotation.
    if (km > 0 && b.parent >= 0) {
      physics::Rigidbody* parentBody = bodies_[std::size_t(b.parent)];
      if (!parentBody) continue;
      Quat desired = bonePoses_[b.parent].rotation * target->localRotation();
      Quat error = (desired * bonePoses_[i].rotation.Inverse()).Normalized();
      float degrees;
      Vec3 axis;
      error.ToAngleAxis(degrees, axis);
      if (degrees > 180) degrees -= 360;
      Vec3 relSpin = body->angularVelocity() - parentBody->angularVelocity();
      Vec3 alpha = axis * (degrees * engine::kDeg2Rad * km) - relSpin * cm;
      alpha = ClampLength(alpha, maxMuscleAcceleration);
      if (!Finite(alpha)) continue;
      Vec3 torque = body->InertiaTimes(alpha);
      body->AddTorque(torque);
      if (!parentBody->isKinematic) parentBody->AddTorque(-torque);
    }
  }
}

}  // namespace puppet
