// The world's members and their Bullet objects: registration of bodies, colliders,
// joints and wheels, shape and body building, joint constraints, and the lookups
// and pair filter between Bullet objects and components.
#include "platform/physics/WorldImpl.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"

namespace physics {

using engine::Quat;
using engine::Vec3;

std::string Where(const char* what, const engine::Object& o) { return std::string(what) + " on \"" + o.name() + "\""; }

namespace {

// Bullet's damping is a factor (1 - d)^dt per step; drag is 1 / (1 + drag × dt).
float DampingFor(float drag, float dt) {
  // Zero, negative and NaN drag give no damping, since NaN fails the comparison too; infinite drag
  // gives full damping.
  if (!(drag > 0) || !std::isfinite(drag)) return drag > 0 ? 1.0f : 0.0f;
  // Solves (1 - d)^dt = 1 / (1 + drag × dt) for d. With drag 1 and dt 0.02 the power is (1 /
  // 1.02)^50 ≈ 0.37, so d ≈ 0.63.
  double f = std::pow(1.0 / (1.0 + double(drag) * dt), 1.0 / dt);
  return float(std::clamp(1.0 - f, 0.0, 1.0));
}

}  // namespace

WorldImpl::WorldImpl(PhysicsWorld& owner, engine::Engine& engine) : owner_(owner), engine_(engine) {
  // The contact manifold and collision algorithm pools are written through
  // whole when the world is made. A game scene keeps about 70 manifolds and 200
  // algorithms alive at most (the 37 missions and the kit levels), so pools
  // several times that size start fast and still serve every mission; past
  // them, Bullet allocates what it needs from the heap.
  btDefaultCollisionConstructionInfo pools;
  pools.m_defaultMaxPersistentManifoldPoolSize = 512;
  pools.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
  config_ = std::make_unique<btDefaultCollisionConfiguration>(pools);
  dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ =
      std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
  world_->setGravity(ToBt(gravity_));
  // Bullet now asks needBroadphaseCollision about candidate pairs instead of applying its own
  // group and mask test.
  world_->getPairCache()->setOverlapFilterCallback(this);
  matrixVersion_ = Layers::matrixVersion();
}

WorldImpl::~WorldImpl() {
  // Components still registered (their engine is going away) are detached so
  // their own teardown does not reach a dead world.
  for (Joint* j : std::vector<Joint*>(joints_)) {
    // Constraints go before the bodies they refer to; the bodies are destroyed in the last loop.
    DestroyConstraint(j);
    j->world_ = nullptr;
    j->registered_ = false;
  }
  for (WheelCollider* w : wheels_) {
    w->world_ = nullptr;
    w->registered_ = false;
  }
  for (Collider* c : std::vector<Collider*>(colliders_)) {
    DestroyOwnObject(c);
    c->world_ = nullptr;
    c->registered_ = false;
    c->owner_ = nullptr;
  }
  for (Rigidbody* b : std::vector<Rigidbody*>(bodies_)) {
    RemoveFromWorld(b);
    b->world_ = nullptr;
  }
  // The world holds raw pointers to the dispatcher, broadphase, solver and configuration, so it is
  // destroyed while they still exist.
  world_.reset();
}

void WorldImpl::SetGravity(Vec3 g) {
  gravity_ = g;
  world_->setGravity(ToBt(g));
  // Bullet's world passes a new gravity on to awake bodies only. This loop reaches the sleeping
  // ones as well and wakes them, so a resting body reacts to the change.
  for (Rigidbody* b : bodies_)
    if (b->body_ && b->useGravity && !b->isKinematic) {
      b->body_->setGravity(ToBt(g));
      b->body_->activate();
    }
}

// ---------------------------------------------------------------------------
// Registration

void WorldImpl::AddBody(Rigidbody* b) {
  // Adding only queues work: the Bullet body is made later by RebuildBody, and adding a body twice
  // has no effect.
  if (std::find(bodies_.begin(), bodies_.end(), b) != bodies_.end()) return;
  bodies_.push_back(b);
  depthDirty_ = true;
  MarkBodyDirty(b);
  // Colliders below it now belong to it (they may have been static or an ancestor's).
  for (Collider* c : b->object().GetComponentsInChildren<Collider>(true))
    if (c->registered_) MarkColliderDirty(c);
  // A joint that is not built may have been waiting for this body, so it gets another try.
  for (Joint* j : joints_)
    if (!j->active()) MarkJointDirty(j);
}

void WorldImpl::RemoveBody(Rigidbody* b) {
  auto it = std::find(bodies_.begin(), bodies_.end(), b);
  if (it == bodies_.end()) return;
  bodies_.erase(it);
  std::erase(bodiesByDepth_, b);
  depthDirty_ = true;
  wheelCountsKept_ = false;  // counted by body: a new body may take its address
  std::erase(dirtyBodies_, b);
  // Constraints must be gone before RemoveFromWorld destroys the body they point to. The joints
  // are queued again, so BuildJoint decides whether they wait or are refused.
  for (Joint* j : joints_)
    if (j->builtA_ == b || j->builtB_ == b) {
      DestroyConstraint(j);
      MarkJointDirty(j);
    }
  std::vector<Collider*> moved = b->colliders_;
  // b->colliders_ holds only solid colliders; triggers are known to belong to the body by owner_
  // alone. A solid one ends up in the list twice, which is harmless: the second pass finds no own
  // object and the dirty list takes no duplicates.
  for (Collider* c : colliders_)
    if (c->owner_ == b) moved.push_back(c);
  for (Collider* c : moved) {
    if (c->childIndex_ < 0) DestroyOwnObject(c);
    c->owner_ = nullptr;
    c->childIndex_ = -1;
    MarkColliderDirty(c);
  }
  b->colliders_.clear();
  // The other body must forget this one while both Bullet bodies still exist. NewBody reuses freed
  // slots, so a pointer left behind could make the other body ignore an unrelated body made at the
  // same address.
  for (auto& [x, y] : ignored_)
    if (x == b || y == b) ApplyIgnore(x, y, false);
  std::erase_if(ignored_, [b](const auto& p) { return p.first == b || p.second == b; });
  RemoveFromWorld(b);
}

void WorldImpl::ApplyIgnore(Rigidbody* a, Rigidbody* b, bool ignore) {
  // A pair with an unbuilt body is left alone here; RebuildBody applies the listed pairs when it
  // makes the body.
  if (!a->body_ || !b->body_) return;
  a->body_->setIgnoreCollisionCheck(b->body_, ignore);
  b->body_->setIgnoreCollisionCheck(a->body_, ignore);
  // Drop the pair's contacts now, so no stale contact is solved.
  if (ignore && a->body_->getBroadphaseHandle() && b->body_->getBroadphaseHandle())
    broadphase_->getOverlappingPairCache()->removeOverlappingPair(a->body_->getBroadphaseHandle(),
                                                                  b->body_->getBroadphaseHandle(), dispatcher_.get());
  a->body_->activate(true);
  b->body_->activate(true);
}

void WorldImpl::IgnorePair(Rigidbody* a, Rigidbody* b, bool ignore) {
  // A pair has no order: (a, b) and (b, a) are the same entry, listed once.
  auto same = [a, b](const auto& p) { return (p.first == a && p.second == b) || (p.first == b && p.second == a); };
  bool known = std::any_of(ignored_.begin(), ignored_.end(), same);
  if (ignore && !known) ignored_.emplace_back(a, b);
  if (!ignore) std::erase_if(ignored_, same);
  ApplyIgnore(a, b, ignore);
}

bool WorldImpl::IgnoresPair(const Rigidbody* a, const Rigidbody* b) const {
  return std::any_of(ignored_.begin(), ignored_.end(), [a, b](const auto& p) {
    return (p.first == a && p.second == b) || (p.first == b && p.second == a);
  });
}

void WorldImpl::RemoveFromWorld(Rigidbody* b) {
  if (!b->body_) return;
  // Waking the neighbours needs the broadphase handle, which removal from the world takes away.
  // The shape is released last, when no body uses it.
  WakeAround(b->body_);
  world_->removeRigidBody(b->body_);
  FreeBody(b->body_);
  b->body_ = nullptr;
  b->ownShape_.reset();
}

btRigidBody* WorldImpl::NewBody(const btRigidBody::btRigidBodyConstructionInfo& info) {
  if (freeSlots_.empty()) {
    constexpr std::size_t kChunk = 64;
    bodyChunks_.emplace_back(new BodySlot[kChunk]);
    // Pushed from last to first, so pop_back hands out the chunk's slots in ascending order. A
    // slot keeps its address for life, which matters because Bullet and the components hold raw
    // body pointers.
    for (std::size_t i = kChunk; i-- > 0;) freeSlots_.push_back(&bodyChunks_.back()[i]);
  }
  BodySlot* slot = freeSlots_.back();
  freeSlots_.pop_back();
  return new (slot->bytes) btRigidBody(info);
}

void WorldImpl::FreeBody(btRigidBody* b) {
  // Only the destructor runs; the memory stays in its chunk for NewBody. The body must come from
  // NewBody, as the cast takes its address for the start of a slot, and must already be out of the
  // world.
  b->~btRigidBody();
  freeSlots_.push_back(reinterpret_cast<BodySlot*>(b));
}

btJointFeedback* WorldImpl::NewFeedback() {
  if (freeFeedback_.empty()) {
    constexpr std::size_t kChunk = 64;
    feedbackChunks_.emplace_back(new btJointFeedback[kChunk]);
    for (std::size_t i = kChunk; i-- > 0;) freeFeedback_.push_back(&feedbackChunks_.back()[i]);
  }
  // The record may be one that DestroyConstraint gave back, so it is reset below; otherwise a new
  // joint could start with the forces of an old one.
  btJointFeedback* f = freeFeedback_.back();
  freeFeedback_.pop_back();
  *f = btJointFeedback();
  return f;
}

void WorldImpl::AddCollider(Collider* c) {
  if (c->registered_) return;
  c->registered_ = true;
  // The number is kept when a collider is removed and added again. It fixes the order of a body's
  // child shapes and which collider comes first in an event pair.
  if (!c->sequence_) c->sequence_ = NextSequence();
  colliders_.push_back(c);
  ownCollidersStale_ = true;
  c->shapeDirty_ = true;
  MarkColliderDirty(c);
}

void WorldImpl::RemoveCollider(Collider* c) {
  if (!c->registered_) return;
  c->registered_ = false;
  std::erase(colliders_, c);
  ownCollidersStale_ = true;
  std::erase(dirtyColliders_, c);
  DetachCollider(c);
  // Forgets the pairs without sending exit events, and blanks this collider in events already
  // queued so that Dispatch skips them.
  DropPairsOf(c);
  // The shape may still be a child of its body's compound until RebuildBody runs, so it is set
  // aside rather than destroyed here.
  if (c->shape_) graveyard_.push_back(std::move(c->shape_));
}

void WorldImpl::AddJoint(Joint* j) {
  if (j->registered_) return;
  j->registered_ = true;
  // A joint that is registered again may log its problem once more.
  j->loggedProblem_ = false;
  joints_.push_back(j);
  MarkJointDirty(j);
}

void WorldImpl::RemoveJoint(Joint* j) {
  if (!j->registered_) return;
  j->registered_ = false;
  DestroyConstraint(j);
  std::erase(joints_, j);
  std::erase(dirtyJoints_, j);
  // A break event that is already queued stays in the list with no joint, and Dispatch passes over
  // it.
  for (Event& e : events_)
    if (e.joint == j) e.joint = nullptr;
}

void WorldImpl::AddWheel(WheelCollider* w) {
  if (w->registered_) return;
  w->registered_ = true;
  wheels_.push_back(w);
  wheelCountsKept_ = false;
}

void WorldImpl::RemoveWheel(WheelCollider* w) {
  w->registered_ = false;
  std::erase(wheels_, w);
  wheelCountsKept_ = false;
}

void WorldImpl::MarkBodyDirty(Rigidbody* b) {
  if (std::find(dirtyBodies_.begin(), dirtyBodies_.end(), b) == dirtyBodies_.end()) dirtyBodies_.push_back(b);
}

void WorldImpl::MarkColliderDirty(Collider* c) {
  if (std::find(dirtyColliders_.begin(), dirtyColliders_.end(), c) == dirtyColliders_.end())
    dirtyColliders_.push_back(c);
}

void WorldImpl::MarkJointDirty(Joint* j) {
  j->dirty_ = true;
  if (std::find(dirtyJoints_.begin(), dirtyJoints_.end(), j) == dirtyJoints_.end()) dirtyJoints_.push_back(j);
}

// ---------------------------------------------------------------------------
// Lookups and filtering

bool WorldImpl::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  // Both sides must accept each other: each one's group has to be in the other's mask.
  if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
      !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
    return false;
  auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
  auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
  if (!o0 || !o1) return true;
  bool t0 = o0->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE;
  bool t1 = o1->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE;
  if (t0 && t1) return false;
  Rigidbody* b0 = BodyOf(o0);
  Rigidbody* b1 = BodyOf(o1);
  if (!b0 && !b1) return false;  // static against static
  if (b0 == b1) return false;    // a body's trigger against its own shape
  // Solid static and kinematic objects do not pair with each other, but a trigger still does: a
  // kinematic body entering a trigger passes this test and can raise events.
  if (!t0 && !t1 && o0->isStaticOrKinematicObject() && o1->isStaticOrKinematicObject()) return false;
  return true;
}

int WorldImpl::MaskOf(int layer) const { return int(Layers::CollisionMask(layer)); }

// Layer 5 gives 32, bit 5. A layer outside 0 to 31 falls back to bit 0, the group of layer 0.
static int LayerGroup(int layer) { return (layer >= 0 && layer < 32) ? int(1u << unsigned(layer)) : 1; }

// ---------------------------------------------------------------------------
// Building

void WorldImpl::WakeAround(btCollisionObject* o) {
  // Wakes the dynamic bodies near an object about to change or go; otherwise a sleeping body could
  // stay hanging where its support was. An object outside the broadphase has no bounds to search,
  // so nothing happens.
  if (!o || !o->getBroadphaseHandle()) return;
  struct Waker : btBroadphaseAabbCallback {
    btCollisionObject* self;
    bool process(const btBroadphaseProxy* p) override {
      auto* other = static_cast<btCollisionObject*>(p->m_clientObject);
      if (other != self && other->getInternalType() == btCollisionObject::CO_RIGID_BODY &&
          !other->isStaticOrKinematicObject())
        other->activate(true);
      return true;
    }
  } waker;
  waker.self = o;
  // The margin catches neighbours that only touch: bounds from 0 to 1 are searched from -0.05 to
  // 1.05.
  const float margin = 0.05f;
  btVector3 mn = o->getBroadphaseHandle()->m_aabbMin - btVector3(margin, margin, margin);
  btVector3 mx = o->getBroadphaseHandle()->m_aabbMax + btVector3(margin, margin, margin);
  broadphase_->aabbTest(mn, mx, waker);
}

void WorldImpl::DestroyOwnObject(Collider* c) {
  if (!c->own_) return;
  // A trigger holds nothing up, so removing one wakes nobody.
  if (!c->isTrigger) WakeAround(c->own_);
  world_->removeCollisionObject(c->own_);
  delete c->own_;
  c->own_ = nullptr;
  ownCollidersStale_ = true;
}

void WorldImpl::BuildOwnObject(Collider* c) {
  DestroyOwnObject(c);
  auto* o = new btCollisionObject();
  o->setCollisionShape(c->shape_.get());
  engine::Object& obj = c->object();
  btTransform t =
      ObjectTransform(obj) * btTransform(btQuaternion::getIdentity(), ToBt(Scale(c->center, obj.lossyScale())));
  o->setWorldTransform(t);
  o->setInterpolationWorldTransform(t);
  o->setUserPointer(c);
  // The index tells what the user pointer refers to: a Collider here, a Rigidbody for the objects
  // RebuildBody makes.
  o->setUserIndex(kKindCollider);
  int flags = c->isTrigger ? (btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE)
                           : btCollisionObject::CF_STATIC_OBJECT;
  o->setCollisionFlags(flags);
  o->setFriction(0.6f);
  c->own_ = o;
  ownCollidersStale_ = true;
  c->appliedLayer_ = obj.layer();
  world_->addCollisionObject(o, LayerGroup(obj.layer()), MaskOf(obj.layer()));
  // Bullet skips pairs in which both objects are inactive. A trigger that never sleeps keeps its
  // overlaps with sleeping bodies up to date.
  if (c->isTrigger) o->forceActivationState(DISABLE_DEACTIVATION);
  c->syncedVersion_ = obj.transformVersion();
}

void WorldImpl::DetachCollider(Collider* c) {
  // An index of 0 or more means the collider is part of its body's shape. The body is only queued
  // here, so its current shape keeps the child until RebuildBody runs.
  if (c->owner_ && c->childIndex_ >= 0) {
    std::erase(c->owner_->colliders_, c);
    MarkBodyDirty(c->owner_);
  }
  DestroyOwnObject(c);
  c->owner_ = nullptr;
  c->childIndex_ = -1;
}

void WorldImpl::AssignCollider(Collider* c) {
  // Starting from a detached collider lets this run from any earlier state: static, trigger, or
  // child of another body.
  DetachCollider(c);
  if (!c->registered_) return;
  if (c->shapeDirty_ || !c->shape_) {
    if (c->shape_) graveyard_.push_back(std::move(c->shape_));
    c->shape_ = c->BuildShape(c->object().lossyScale());
    c->shapeDirty_ = false;
  }
  if (!c->shape_) return;  // refused with a log line by BuildShape
  Rigidbody* body = nullptr;
  // The nearest body wins, starting at the collider's own object. Bodies not registered with this
  // world are passed over, so a collider under a disabled body can belong to one further up.
  for (engine::Object* o = &c->object(); o && !body; o = o->parent())
    for (Rigidbody* rb : o->GetComponents<Rigidbody>())
      if (rb->world_ == &owner_) {
        body = rb;
        break;
      }
  if (body && c->staticOnly() && !c->isTrigger) {
    engine::Log::Error(
        Where("MeshCollider: a concave mesh cannot move with a rigid body; kept as static geometry", c->object()));
    body = nullptr;
  }
  // A trigger gets an owner too, although it keeps its own collision object: RemoveBody finds it
  // that way, and Dispatch also sends its events to the body's object.
  c->owner_ = body;
  if (body && !c->isTrigger) {
    auto& list = body->colliders_;
    // Sorted by sequence, so the order of the children does not depend on the order in which
    // colliders were assigned.
    list.insert(std::upper_bound(list.begin(), list.end(), c,
                                 [](Collider* x, Collider* y) { return x->sequence_ < y->sequence_; }),
                c);
    c->childIndex_ = 0;  // real index set when the body is rebuilt
    MarkBodyDirty(body);
  } else {
    BuildOwnObject(c);
  }
}

// Makes the Bullet body, or gives the existing one a new shape, from the solid colliders assigned
// to it. The body leaves the world during the change and its velocities are carried over.
void WorldImpl::RebuildBody(Rigidbody* b) {
  engine::Object& o = b->object();
  btVector3 lv(0, 0, 0), av(0, 0, 0);
  if (b->body_) {
    lv = b->body_->getLinearVelocity();
    av = b->body_->getAngularVelocity();
    WakeAround(b->body_);
    // Joint anchors are stored relative to the centre of mass, which may move in this rebuild, so
    // the constraints are dropped and their joints queued.
    for (Joint* j : joints_)
      if (j->builtA_ == b || j->builtB_ == b) {
        DestroyConstraint(j);
        MarkJointDirty(j);
      }
    world_->removeRigidBody(b->body_);
  }
  Vec3 bp = o.position();
  Quat br = o.rotation();
  Quat bInv = br.Inverse();
  struct Child {
    Vec3 pos;
    Quat rot;
    btCollisionShape* shape;
    float volume;
  };
  std::vector<Child> children;
  for (Collider* c : b->colliders_) {
    engine::Object& co = c->object();
    Vec3 wp = co.TransformPoint(c->center);
    // The child's pose is taken in the body's frame; the scale is already in the shape and in the
    // world position of its centre.
    children.push_back(
        {bInv * (wp - bp), (bInv * co.rotation()).Normalized(), c->shape_.get(), c->Volume(co.lossyScale())});
  }
  if (!b->comOverridden_) {
    Vec3 sum;
    float vol = 0;
    for (auto& ch : children) {
      sum += ch.pos * ch.volume;
      vol += ch.volume;
    }
    // The mean of the children's centres, weighted by volume: volumes 1 and 3 at x = 0 and x = 4
    // give x = 3. If no child has volume, the first one's centre is used.
    b->com_ = vol > 0 ? sum / vol : (children.empty() ? Vec3{} : children.front().pos);
  }
  btCollisionShape* shape = nullptr;
  std::unique_ptr<btCollisionShape> made;  // the shape made here, when not a collider's own
  auto nearZero = [](Vec3 v) { return v.SqrLength() < 1e-12f; };
  // The absolute value is taken because q and -q are the same rotation.
  auto identity = [](Quat q) { return std::fabs(std::fabs(q.w) - 1) < 1e-6f; };
  if (children.empty()) {
    made = std::make_unique<btEmptyShape>();
    shape = made.get();
  } else if (children.size() == 1 && nearZero(children[0].pos) && identity(children[0].rot) && nearZero(b->com_)) {
    // One collider exactly at the centre of mass needs no compound. The body borrows the
    // collider's shape and owns none itself.
    shape = children[0].shape;
  } else {
    auto compound = std::make_unique<btCompoundShape>(true, int(children.size()));
    // Bullet puts a body's origin at its centre of mass, so the children are shifted by it. With
    // com_ at (0, 1, 0), a child at the object's origin goes to (0, -1, 0).
    for (auto& ch : children) compound->addChildShape(btTransform(ToBt(ch.rot), ToBt(ch.pos - b->com_)), ch.shape);
    shape = compound.get();
    made = std::move(compound);
  }
  for (std::size_t i = 0; i < b->colliders_.size(); ++i) b->colliders_[i]->childIndex_ = int(i);

  if (!b->body_) {
    // Mass and inertia are provisional; ApplyBodyFields sets the real ones below, because the
    // applied values are reset first.
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, shape, btVector3(1, 1, 1));
    info.m_friction = 0.6f;
    info.m_restitution = 0;
    b->body_ = NewBody(info);
    b->body_->setUserPointer(b);
    b->body_->setUserIndex(kKindBody);
    for (auto& [x, y] : ignored_)
      if (x == b || y == b) ApplyIgnore(x, y, true);
  } else {
    b->body_->setCollisionShape(shape);
  }
  b->ownShape_ = std::move(made);  // the shape made before, if any, goes now that the body no longer uses it
  btTransform t = btTransform(ToBt(br), ToBt(bp)) * btTransform(btQuaternion::getIdentity(), ToBt(b->com_));
  b->body_->setWorldTransform(t);
  // The interpolation state is set as well, so Bullet does not work from the pose and velocity of
  // before the rebuild.
  b->body_->setInterpolationWorldTransform(t);
  b->body_->setLinearVelocity(lv);
  b->body_->setAngularVelocity(av);
  b->body_->setInterpolationLinearVelocity(lv);
  b->body_->setInterpolationAngularVelocity(av);
  // Marks the settings as not applied, so ApplyBodyFields sends them again to the rebuilt body.
  b->appliedMass_ = -1;
  b->appliedFlags_ = -1;
  b->appliedDrag_ = -1;
  b->appliedLayer_ = -1;
  b->syncedVersion_ = o.transformVersion();
  depthDirty_ = true;
  ApplyBodyFields(b);
  // The body is out of the world at this point, so ApplyBodyFields could not re-add it; this puts
  // it back with its new shape and settings.
  ReAddBody(b);
  for (Joint* j : joints_)
    if (!j->active()) MarkJointDirty(j);
}

void WorldImpl::ReAddBody(Rigidbody* b) {
  btRigidBody* rb = b->body_;
  // Bullet takes the group and mask when a body is added, so a new layer takes effect only by
  // removing and adding it.
  if (rb->isInWorld()) world_->removeRigidBody(rb);
  int layer = b->object().layer();
  b->appliedLayer_ = layer;
  world_->addRigidBody(rb, LayerGroup(layer), MaskOf(layer));
  if (b->isKinematic) {
    // A kinematic body is moved from outside the solver, so it is kept from falling asleep.
    rb->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    rb->forceActivationState(ACTIVE_TAG);
    rb->activate(true);
  }
}

void WorldImpl::ApplyBodyFields(Rigidbody* b) {
  btRigidBody* rb = b->body_;
  bool ccd = b->collisionDetectionMode != CollisionDetectionMode::Discrete;
  int flags = BodyFlags(*b);
  bool readd = false;
  if (b->mass != b->appliedMass_ || flags != b->appliedFlags_) {
    float m = b->mass;
    if (!(m > 0) || !std::isfinite(m)) {
      b->LogRefusal("Rigidbody: refused a mass that is not a positive number; using 1");
      m = 1;
    }
    // Looks at bit 0 of the flags only: 2 to 3 counts as a change, 3 to 1 does not. Negative
    // applied flags mean nothing was applied yet. ReAddBody then sets the matching activation
    // state.
    bool kinematicChanged = ((b->appliedFlags_ ^ flags) & 1) != 0 || b->appliedFlags_ < 0;
    btCollisionShape* shape = rb->getCollisionShape();
    if (b->isKinematic) {
      // Mass 0 means infinite mass to Bullet: the body pushes others and is not pushed back.
      rb->setMassProps(0, btVector3(0, 0, 0));
      rb->setCollisionFlags((rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT));
    } else {
      btVector3 inertia(0, 0, 0);
      // An empty shape has no size to compute inertia from, so each axis gets a tenth of the mass:
      // 2 kg gives 0.2.
      if (shape->getShapeType() == EMPTY_SHAPE_PROXYTYPE) inertia = btVector3(1, 1, 1) * (0.1f * m);
      else shape->calculateLocalInertia(m, inertia);
      rb->setMassProps(m, inertia);
      rb->setCollisionFlags(rb->getCollisionFlags() &
                            ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT));
    }
    if (b->useGravity && !b->isKinematic) {
      rb->setFlags(rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
      rb->setGravity(ToBt(gravity_));
    } else {
      // Without this flag, adding the body to the world would give it the world's gravity again.
      rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
      rb->setGravity(btVector3(0, 0, 0));
    }
    if (ccd) {
      btVector3 mn, mx;
      shape->getAabb(btTransform::getIdentity(), mn, mx);
      btVector3 half = (mx - mn) * 0.5f;
      // The smallest half extent sets the sweep. A 2 × 1 × 0.4 box gives r = 0.2: it is swept once
      // it moves over 0.1 in a step, with a sphere of radius 0.18. The lower limit keeps flat
      // shapes from switching this off.
      float r = std::max(0.001f, std::min({half.x(), half.y(), half.z()}));
      rb->setCcdMotionThreshold(r * 0.5f);
      rb->setCcdSweptSphereRadius(r * 0.9f);
    } else {
      rb->setCcdMotionThreshold(0);
    }
    rb->updateInertiaTensor();
    readd = kinematicChanged;
    // Records the mass asked for, not the 1 used in its place, so a refused 0 or negative mass is
    // not handled again on the next call.
    b->appliedMass_ = b->mass;
    b->appliedFlags_ = flags;
  }
  if (b->drag != b->appliedDrag_ || b->angularDrag != b->appliedAngularDrag_) {
    rb->setDamping(DampingFor(b->drag, dt_), DampingFor(b->angularDrag, dt_));
    b->appliedDrag_ = b->drag;
    b->appliedAngularDrag_ = b->angularDrag;
  }
  if (b->object().layer() != b->appliedLayer_) readd = true;
  if (readd && rb->isInWorld()) ReAddBody(b);
}

// ---------------------------------------------------------------------------
// Joints

void WorldImpl::DestroyConstraint(Joint* j) {
  // Accepts a joint that is not built or only partly built. The constraint goes before its
  // feedback record returns to the pool, since it points to that record.
  if (j->constraint_) {
    world_->removeConstraint(j->constraint_);
    delete j->constraint_;
    j->constraint_ = nullptr;
  }
  if (j->feedback_) freeFeedback_.push_back(j->feedback_);
  j->feedback_ = nullptr;
  if (j->softActive_) std::erase(softJoints_, j);
  j->softActive_ = false;
  j->builtA_ = j->builtB_ = nullptr;
}

void WorldImpl::BuildJoint(Joint* j) {
  j->dirty_ = false;
  DestroyConstraint(j);
  if (!j->registered_ || j->broken_) return;
  auto problem = [&](const char* what) {
    if (!j->loggedProblem_) engine::Log::Error(Where(what, j->object()));
    // One log line is enough: the flag is cleared when the joint is built or registered again.
    j->loggedProblem_ = true;
  };
  Rigidbody* own = nullptr;
  for (Rigidbody* rb : j->object().GetComponents<Rigidbody>())
    if (rb->world_ == &owner_) own = rb;
  if (!own) {
    // A body that exists but is not registered here is no error; the joint waits, and AddBody
    // queues it again.
    if (!j->object().GetComponent<Rigidbody>()) problem("Joint: refused, its object has no rigid body");
    return;
  }
  if (j->connectedBody.expired()) {
    problem("Joint: refused, its connected body was destroyed");
    return;
  }
  // Null means no connected body: the joint then holds to a fixed point in the world.
  Rigidbody* other = j->connectedBody.get();
  if (other == own) {
    problem("Joint: refused, connected to its own rigid body");
    return;
  }
  if (other && other->world_ != &owner_) return;  // waits until the other body is enabled
  if (!own->body_ || (other && !other->body_)) {
    // A Bullet body is still to be made, so the joint goes back in the queue.
    MarkJointDirty(j);
    return;
  }
  engine::Object& oa = own->object();
  Vec3 worldA = oa.TransformPoint(j->anchor);
  // The connected anchor is placed where the own anchor is now, so the joint starts without a gap.
  // With no other body, it is that world point itself.
  if (j->autoConfigureConnectedAnchor)
    j->connectedAnchor = other ? other->object().InverseTransformPoint(worldA) : worldA;
  Vec3 worldB = other ? other->object().TransformPoint(j->connectedAnchor) : j->connectedAnchor;
  // Measured from the Bullet body's origin, the centre of mass, not the object's. Unrotated and
  // unscaled, with com_ at (0, 1, 0), an anchor at (0, 1.5, 0) becomes (0, 0.5, 0).
  j->anchorA_ = FromBt(own->body_->getWorldTransform().inverse() * ToBt(worldA));
  j->anchorB_ = other ? FromBt(other->body_->getWorldTransform().inverse() * ToBt(worldB)) : worldB;
  j->builtA_ = own;
  j->builtB_ = other;
  j->loggedProblem_ = false;
  if (j->isSoft()) {
    j->softActive_ = true;
    // A soft joint gets no Bullet constraint; ApplySoft applies its forces through the anchors and
    // bodies stored above.
    softJoints_.push_back(j);
    return;
  }
  btTypedConstraint* c = j->BuildConstraint(*own, other, j->anchorA_, j->anchorB_);
  if (!c) {
    j->builtA_ = j->builtB_ = nullptr;
    return;
  }
  j->constraint_ = c;
  j->feedback_ = NewFeedback();
  c->setJointFeedback(j->feedback_);
  // The second argument turns off collisions between the linked bodies, hence the negation.
  world_->addConstraint(c, !j->enableCollision);
  own->body_->activate(true);
  if (other) other->body_->activate(true);
}

void JointFrames(Rigidbody& own, Rigidbody* other, Vec3 anchorOwn, Vec3 anchorOther, const btMatrix3x3& basisInOwn,
                 btTransform& frameOther, btTransform& frameOwn) {
  const btTransform& tb = BulletBody(own)->getWorldTransform();
  btTransform ta = other ? BulletBody(other)->getWorldTransform() : btTransform::getIdentity();
  frameOwn = btTransform(basisInOwn, ToBt(anchorOwn));
  // Carries the basis from the own body to world space and into the other body's frame; the
  // transpose inverts a rotation. Both frames thus have the same world orientation at build time,
  // and the joint starts at zero angle.
  btMatrix3x3 basisOther = ta.getBasis().transpose() * tb.getBasis() * basisInOwn;
  frameOther = btTransform(basisOther, ToBt(anchorOther));
}

btRigidBody& FixedBody() {
  // Made on the first call and shared by all callers. Its mass of 0 makes it immovable, and it has
  // no shape.
  static btRigidBody fixed(0, nullptr, nullptr);
  return fixed;
}

}  // namespace physics
