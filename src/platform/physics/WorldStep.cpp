// The world's step: bringing Bullet up to date with the scene, stepping it, and
// writing the bodies' poses back to their objects.
#include "platform/physics/WorldImpl.h"

#include <time.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"

namespace physics {

using engine::Quat;
using engine::Vec3;

namespace {

// Sets the local pose that puts an object at world pose (pos, rot) under a
// parent at (parentPos, parentRot) with scale `parentScale`.
void SetPoseUnder(engine::Object& o, Vec3 pos, Quat rot, Vec3 parentPos, Quat parentRot, Vec3 parentScale) {
  Quat inv = parentRot.Inverse();
  Vec3 l = inv * (pos - parentPos);
  auto div = [](float a, float s) { return std::fabs(s) > 1e-12f ? a / s : a; };
  o.SetLocalPositionAndRotation({div(l.x, parentScale.x), div(l.y, parentScale.y), div(l.z, parentScale.z)}, inv * rot);
}

// Sets an object's world pose without the matrix inverse of Object::SetPosition.
void SetWorldPose(engine::Object& o, Vec3 pos, Quat rot) {
  engine::Object* p = o.parent();
  if (!p) {
    o.SetLocalPositionAndRotation(pos, rot);
    return;
  }
  SetPoseUnder(o, pos, rot, p->position(), p->rotation(), p->lossyScale());
}

int Depth(const engine::Object& o) {
  int d = 0;
  for (const engine::Object* p = o.parent(); p; p = p->parent()) ++d;
  return d;
}

}  // namespace

// ---------------------------------------------------------------------------
// Stepping

void WorldImpl::Sync() {
  if (Layers::matrixVersion() != matrixVersion_) {
    matrixVersion_ = Layers::matrixVersion();
    for (Rigidbody* b : bodies_)
      if (b->body_) ReAddBody(b);
    for (Collider* c : colliders_)
      if (c->own_) BuildOwnObject(c);
  }
  if (!dirtyColliders_.empty()) {
    std::vector<Collider*> list;
    list.swap(dirtyColliders_);
    std::sort(list.begin(), list.end(), [](Collider* a, Collider* b) { return a->sequence_ < b->sequence_; });
    for (Collider* c : list) AssignCollider(c);
  }
  if (!dirtyBodies_.empty()) {
    std::vector<Rigidbody*> list;
    list.swap(dirtyBodies_);
    for (Rigidbody* b : list)
      if (std::find(bodies_.begin(), bodies_.end(), b) != bodies_.end()) RebuildBody(b);
  }
  for (Rigidbody* b : bodies_) {
    btRigidBody* rb = b->body_;
    if (!rb) continue;
    if (b->mass != b->appliedMass_ || b->drag != b->appliedDrag_ || b->angularDrag != b->appliedAngularDrag_ ||
        b->object().layer() != b->appliedLayer_ || BodyFlags(*b) != b->appliedFlags_)
      ApplyBodyFields(b);
    std::uint64_t v = b->object().transformVersion();
    if (v != b->syncedVersion_) {
      engine::Object& o = b->object();
      btTransform t = ObjectTransform(o) * btTransform(btQuaternion::getIdentity(), ToBt(b->com_));
      rb->setWorldTransform(t);
      if (!b->isKinematic) {
        rb->setInterpolationWorldTransform(t);
        rb->activate(true);
      }
      world_->updateSingleAabb(rb);
      b->syncedVersion_ = v;
    }
  }
  if (ownCollidersStale_ || recomputeEveryStep) {
    ownColliders_.clear();
    for (Collider* c : colliders_)
      if (c->own_) ownColliders_.push_back(c);
    ownCollidersStale_ = false;
  }
  for (Collider* c : ownColliders_) {
    btCollisionObject* own = c->own_;
    if (!own) continue;
    engine::Object& o = c->object();
    if (o.layer() != c->appliedLayer_) {
      BuildOwnObject(c);
      continue;
    }
    std::uint64_t v = o.transformVersion();
    if (v != c->syncedVersion_) {
      btTransform t =
          ObjectTransform(o) * btTransform(btQuaternion::getIdentity(), ToBt(Scale(c->center, o.lossyScale())));
      if (!c->isTrigger) WakeAround(own);  // before: what rested where it was
      own->setWorldTransform(t);
      world_->updateSingleAabb(own);
      if (!c->isTrigger) WakeAround(own);  // after: what it now meets
      c->syncedVersion_ = v;
    }
  }
  for (Joint* j : joints_)
    if (!j->dirty_ && j->active() && j->connectedBody.get() != j->builtB_) MarkJointDirty(j);
  if (!dirtyJoints_.empty()) {
    std::vector<Joint*> list;
    list.swap(dirtyJoints_);
    for (Joint* j : list) BuildJoint(j);
  }
  graveyard_.clear();
}

void WorldImpl::Step(float dt) {
  dt_ = dt;
  Sync();
  for (Rigidbody* b : bodies_)
    if (b->body_ && b->body_->isActive()) b->preStepVelocity_ = FromBt(b->body_->getLinearVelocity());
    else b->preStepVelocity_ = {};
  for (Joint* j : softJoints_) j->ApplySoft(dt);
  for (Joint* j : joints_)
    if (j->constraint_) j->UpdateConstraint();
  if (!wheels_.empty()) {
    // Nothing a wheel does changes the counts during the loop; they change with
    // the hierarchy, its activation and the wheels registered.
    const std::uint64_t structure = engine::Object::structureVersion();
    if (!wheelCountsKept_ || structure != wheelCountsAt_ || recomputeEveryStep) {
      wheelCounts_.counts.clear();
      wheelCountsAt_ = structure;
      wheelCountsKept_ = true;
    }
    for (WheelCollider* w : wheels_) w->Simulate(dt, wheelCounts_);
  }
  if (timingSteps) {
    timespec before{}, after{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &before);
    world_->stepSimulation(dt, 0, dt);
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &after);
    steppingCpuNs += std::uint64_t((after.tv_sec - before.tv_sec) * 1000000000LL + (after.tv_nsec - before.tv_nsec));
  } else {
    world_->stepSimulation(dt, 0, dt);
  }
  ++steps_;
  SyncOut();
  CheckJointBreaks();
  GatherEvents();
  Dispatch();
}

void WorldImpl::SortBodiesByDepth() {
  for (Rigidbody* b : bodies_) {
    b->depth_ = Depth(b->object());
    b->parentBody_ = nullptr;
    if (engine::Object* p = b->object().parent())
      for (Rigidbody* rb : p->GetComponents<Rigidbody>())
        if (rb->world_ == &owner_ && rb->body_) b->parentBody_ = rb;
  }
  bodiesByDepth_ = bodies_;
  std::stable_sort(bodiesByDepth_.begin(), bodiesByDepth_.end(),
                   [](Rigidbody* a, Rigidbody* b) { return a->depth_ < b->depth_; });
  depthDirty_ = false;
  sortedAtParentChanges_ = engine::Object::parentChanges();
}

void WorldImpl::SyncOut() {
  // Re-parenting changes depths and parent bodies without telling the world.
  if (depthDirty_ || engine::Object::parentChanges() != sortedAtParentChanges_) SortBodiesByDepth();
  // The pose of a body's object: its Bullet pose less the centre of mass.
  auto ObjectPose = [](const Rigidbody& b, Vec3& position, Quat& rotation) {
    const btTransform& t = b.body_->getWorldTransform();
    rotation = FromBt(t.getRotation());
    position = FromBt(t.getOrigin()) - rotation * b.com_;
  };
  for (Rigidbody* b : bodiesByDepth_) {
    btRigidBody* rb = b->body_;
    if (!rb || b->isKinematic) continue;
    engine::Object& o = b->object();
    bool moved = rb->isActive();
    // A sleeping body under a moving parent is moved by the hierarchy: put it back.
    if (!moved && o.transformVersion() == b->syncedVersion_) continue;
    if (moved) {
      btVector3 w = rb->getAngularVelocity();
      float maxW = b->maxAngularVelocity;
      if (maxW >= 0 && w.length2() > maxW * maxW) rb->setAngularVelocity(w * (maxW / w.length()));
    }
    Quat r;
    Vec3 p;
    ObjectPose(*b, p, r);
    b->writtenPosition_ = p;
    b->writtenRotation_ = r;
    b->writtenStep_ = steps_;
    if (Rigidbody* pb = b->parentBody_; pb && pb->body_) {
      // The parent's pose is its body's, already written this step (bodies go
      // parents first): no walk up the hierarchy and no second conversion.
      Quat pr;
      Vec3 pp;
      if (pb->writtenStep_ == steps_) {
        pr = pb->writtenRotation_;
        pp = pb->writtenPosition_;
      } else {
        ObjectPose(*pb, pp, pr);
      }
      SetPoseUnder(o, p, r, pp, pr, o.parent()->lossyScale());
    } else {
      SetWorldPose(o, p, r);
    }
    b->syncedVersion_ = 0;  // recorded below, once children are written too
  }
  for (Rigidbody* b : bodiesByDepth_)
    if (b->body_ && b->syncedVersion_ == 0) b->syncedVersion_ = b->object().transformVersion();
}

}  // namespace physics
