#pragma once
// Internal: the Bullet objects of one PhysicsWorld and the bookkeeping between
// them and the engine's components. Not part of the physics API. Its members
// are defined in three files: WorldImpl.cpp (membership, shapes and bodies,
// joints), WorldStep.cpp (the step and the write-back to objects) and
// WorldEvents.cpp (joint breaks, contacts and triggers, and their dispatch).
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Math.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"

namespace physics {

class PhysicsWorld;
class Rigidbody;
class Collider;
class Joint;
class WheelCollider;

// What a Bullet collision object stands for (its user index).
enum ObjectKind : int { kKindNone = 0, kKindBody = 1, kKindCollider = 2 };

inline btVector3 ToBt(engine::Vec3 v) { return {v.x, v.y, v.z}; }
inline engine::Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(engine::Quat q) { return {q.x, q.y, q.z, q.w}; }
inline engine::Quat FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
// Inline: every push of a body checks its vector.
inline bool Finite(engine::Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The Bullet body behind a rigid body (null until built) and the Bullet world
// behind a physics world: for the physics layer itself, its white-box tests and
// the benchmarks that compare it with bare Bullet.
inline btRigidBody* BulletBody(const Rigidbody* body) { return body ? body->body_ : nullptr; }
inline btRigidBody* BulletBody(const Rigidbody& body) { return BulletBody(&body); }
btDiscreteDynamicsWorld& BulletWorld(PhysicsWorld& world);
// "<what> on \"<object>\"" for log lines.
std::string Where(const char* what, const engine::Object& o);
// An object's world pose as a Bullet transform.
inline btTransform ObjectTransform(const engine::Object& o) {
  return btTransform(ToBt(o.rotation()), ToBt(o.position()));
}
// The body settings recorded as applied in `appliedFlags_`: kinematic, gravity, continuous collision.
inline int BodyFlags(const Rigidbody& b) {
  return (b.isKinematic ? 1 : 0) | (b.useGravity ? 2 : 0) |
         (b.collisionDetectionMode != CollisionDetectionMode::Discrete ? 4 : 0);
}

class WorldImpl : public btOverlapFilterCallback {
 public:
  WorldImpl(PhysicsWorld& owner, engine::Engine& engine);
  ~WorldImpl() override;

  void Step(float dt);
  void Sync();

  void AddBody(Rigidbody* b);
  void RemoveBody(Rigidbody* b);
  void AddCollider(Collider* c);
  void RemoveCollider(Collider* c);
  void AddJoint(Joint* j);
  void RemoveJoint(Joint* j);
  void AddWheel(WheelCollider* w);
  void RemoveWheel(WheelCollider* w);
  void MarkBodyDirty(Rigidbody* b);
  void MarkColliderDirty(Collider* c);
  void MarkJointDirty(Joint* j);

  // The collider behind a Bullet object and a compound child index (-1: none).
  // Read for every contact of every step: the object's user pointer leads
  // straight to it, or to the body whose colliders are its compound's children.
  Collider* ColliderOf(const btCollisionObject* o, int childIndex) const {
    if (!o) return nullptr;
    if (o->getUserIndex() == kKindCollider) return static_cast<Collider*>(o->getUserPointer());
    if (o->getUserIndex() != kKindBody) return nullptr;
    const auto* b = static_cast<const Rigidbody*>(o->getUserPointer());
    if (b->colliders_.empty()) return nullptr;
    if (!o->getCollisionShape()->isCompound()) return b->colliders_.front();
    if (childIndex < 0 || childIndex >= int(b->colliders_.size())) return nullptr;
    return b->colliders_[std::size_t(childIndex)];
  }
  // The rigid body a Bullet object belongs to, if any.
  Rigidbody* BodyOf(const btCollisionObject* o) const {
    if (!o) return nullptr;
    if (o->getUserIndex() == kKindBody) return static_cast<Rigidbody*>(o->getUserPointer());
    if (o->getUserIndex() == kKindCollider) return static_cast<Collider*>(o->getUserPointer())->owner_;
    return nullptr;
  }
  // Whether the pair may collide (layers, static pairs, same body).
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;

  void IgnorePair(Rigidbody* a, Rigidbody* b, bool ignore);
  bool IgnoresPair(const Rigidbody* a, const Rigidbody* b) const;

  engine::Vec3 gravity() const { return gravity_; }
  void SetGravity(engine::Vec3 g);
  btDiscreteDynamicsWorld& world() { return *world_; }
  std::uint64_t steps() const { return steps_; }
  // See PhysicsWorld::SetTimingSteps.
  static inline bool timingSteps = false;
  static inline std::uint64_t steppingCpuNs = 0;
  // When set, the world works out again in every step what it otherwise keeps
  // between steps (the wheels on each body, ...): tests run a scene both ways
  // and compare the results bit for bit.
  static inline bool recomputeEveryStep = false;
  std::uint64_t NextSequence() { return ++sequence_; }

 private:
  struct PairState {
    Collider* a;
    Collider* b;
    std::uint64_t stamp;
  };
  // What an event reports; events of one step are dispatched in this order.
  enum class EventKind { JointBreak, ContactExit, ContactEnter, TriggerExit, TriggerEnter };
  struct Event {
    EventKind kind;
    std::uint64_t keyA, keyB;
    Collider* a;
    Collider* b;
    Joint* joint;
    float force;
    engine::Vec3 relativeVelocity;       // b's velocity minus a's
    std::vector<ContactPoint> contacts;  // as seen by a
  };

  void RebuildBody(Rigidbody* b);
  void ApplyBodyFields(Rigidbody* b);
  void ReAddBody(Rigidbody* b);
  void BuildOwnObject(Collider* c);
  void DestroyOwnObject(Collider* c);
  // Wakes the sleeping bodies whose bounds meet `o`'s: what rested on it must react.
  void WakeAround(btCollisionObject* o);
  void AssignCollider(Collider* c);
  void DetachCollider(Collider* c);
  void BuildJoint(Joint* j);
  void DestroyConstraint(Joint* j);
  void RemoveFromWorld(Rigidbody* b);
  void SyncOut();
  void GatherEvents();
  void CheckJointBreaks();
  void Dispatch();
  void DropPairsOf(Collider* c);
  void SortBodiesByDepth();
  void ApplyIgnore(Rigidbody* a, Rigidbody* b, bool ignore);
  int MaskOf(int layer) const;
  void SetContactPoints(Event& e, const btPersistentManifold& m, bool aIsBody0) const;
  // Calls `f` on each active and enabled component of `target` (none when it is
  // `skip`) whose type overrides one of `hooks` (ComponentType::physicsHooks),
  // as listed when the call starts.
  template <class F>
  void SendTo(engine::Object* target, engine::Object* skip, unsigned hooks, const char* hook, const F& f);

  PhysicsWorld& owner_;
  engine::Engine& engine_;
  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  engine::Vec3 gravity_{0, -9.81f, 0};

  std::vector<Rigidbody*> bodies_;  // registered, in registration order
  std::vector<Rigidbody*> bodiesByDepth_;
  bool depthDirty_ = true;
  std::uint64_t sortedAtParentChanges_ = 0;  // Object::parentChanges() when bodiesByDepth_ was sorted
  std::vector<Collider*> colliders_;         // registered
  // The registered colliders with a collision object of their own (static or
  // trigger), in registration order: the ones whose pose Sync pushes itself.
  // Taken again from colliders_ when either changes.
  std::vector<Collider*> ownColliders_;
  bool ownCollidersStale_ = true;
  std::vector<Joint*> joints_;
  std::vector<WheelCollider*> wheels_;
  // The wheels on each body, kept while no object, component or wheel changes
  // (Object::structureVersion and the wheels' registration).
  WheelCollider::WheelCounts wheelCounts_;
  std::uint64_t wheelCountsAt_ = 0;
  bool wheelCountsKept_ = false;
  std::vector<Collider*> dirtyColliders_;
  std::vector<Rigidbody*> dirtyBodies_;
  std::vector<Joint*> dirtyJoints_;
  std::vector<Joint*> softJoints_;
  std::vector<std::pair<Rigidbody*, Rigidbody*>> ignored_;
  std::uint64_t sequence_ = 0;
  std::uint64_t steps_ = 0;
  std::uint64_t matrixVersion_ = 0;
  float dt_ = 0.02f;

  std::unordered_map<std::uint64_t, PairState> contacts_;
  std::unordered_map<std::uint64_t, PairState> triggers_;
  std::vector<Event> events_;
  // Storage kept between steps: the events' list while it is dispatched, and
  // the components a hook is sent to (SendTo appends and takes its own off again).
  std::vector<Event> spareEvents_;
  std::vector<engine::Ref<engine::Component>> receivers_;
  // Bodies live side by side in chunks, as Bullet's own arrays do, so stepping
  // walks memory in order instead of hopping between engine allocations.
  btRigidBody* NewBody(const btRigidBody::btRigidBodyConstructionInfo& info);
  void FreeBody(btRigidBody* b);
  struct alignas(16) BodySlot {
    unsigned char bytes[sizeof(btRigidBody)];
  };
  std::vector<std::unique_ptr<BodySlot[]>> bodyChunks_;
  std::vector<BodySlot*> freeSlots_;
  std::vector<std::unique_ptr<btJointFeedback[]>> feedbackChunks_;
  std::vector<btJointFeedback*> freeFeedback_;
  btJointFeedback* NewFeedback();
  // Shapes replaced or removed since the last Sync; a body may still point at them until rebuilt.
  std::vector<std::unique_ptr<btCollisionShape>> graveyard_;
};

// The constraint frames of a joint: `frameOwn` in the own body's centre-of-mass
// frame (origin at the anchor, axes `basisInOwn`), `frameOther` in the other
// body's (or the world's) frame, matching the bodies' current relative pose.
void JointFrames(Rigidbody& own, Rigidbody* other, engine::Vec3 anchorOwn, engine::Vec3 anchorOther,
                 const btMatrix3x3& basisInOwn, btTransform& frameOther, btTransform& frameOwn);
// A rigid body standing for the world in constraints.
btRigidBody& FixedBody();

}  // namespace physics
