/*
 * Answers raycasts and sphere overlaps against the current Bullet world, and passes gravity and
 * ignored pairs on to it. A query checks its input, syncs the world so that Bullet matches the
 * scene, then runs a Bullet test with a callback. The callbacks turn each Bullet hit back into a
 * Collider and filter it by layer and trigger setting through Accept. Refused input is logged and
 * changes nothing.
 */
#include "platform/physics/Physics.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WorldImpl.h"

namespace physics {

bool Physics::queriesHitTriggers = true;

namespace {

// The global flag counts only for UseGlobal; Collide and Ignore override it. It is read once at
// the start of a query.
bool SeesTriggers(QueryTriggerInteraction q) {
  return q == QueryTriggerInteraction::Collide ||
         (q == QueryTriggerInteraction::UseGlobal && Physics::queriesHitTriggers);
}

// A null collider is refused here, so callers can pass the result of ColliderOf unchecked.
bool Accept(const Collider* c, int mask, bool triggers) {
  return c && Layers::InMask(c->object().layer(), mask) && (triggers || !c->isTrigger);
}

// Whether a hit on `o` could be accepted: a hit reports one of its colliders
// (its own, or one of its body's), so when none of those is accepted no hit on
// it is, and testing the ray against its shape can be left out.
bool MayAccept(const btCollisionObject* o, int mask, bool triggers) {
  // Without an object nothing can be ruled out early, so the decision is left to addSingleResult.
  if (!o) return true;
  if (o->getUserIndex() == kKindCollider)
    return Accept(static_cast<const Collider*>(o->getUserPointer()), mask, triggers);
  if (o->getUserIndex() != kKindBody) return false;  // hits on it name no collider
  for (const Collider* c : static_cast<const Rigidbody*>(o->getUserPointer())->colliders())
    if (Accept(c, mask, triggers)) return true;
  return false;
}

// The nearest accepted hit; rejected parts of a compound do not stop the search.
// A refused hit leaves the callback as it was, so objects with nothing to accept
// are passed over before their shapes are tested (the ray from a puppet's pelvis
// to the ground crosses its own bones, on a layer the probe leaves out).
struct RayCallback : btCollisionWorld::RayResultCallback {
  WorldImpl& w;
  int mask;
  bool triggers;
  btVector3 from, to, normal, point;
  Collider* collider = nullptr;
  RayCallback(WorldImpl& world, int m, bool t, btVector3 f, btVector3 e)
      : w(world), mask(m), triggers(t), from(f), to(e) {}
  // Replaces Bullet's own group and mask test, so layers are judged by Accept alone. This is only
  // an early way out: a compound may pass because of one collider and still be hit on another, so
  // addSingleResult must check again.
  bool needsCollision(btBroadphaseProxy* p) const override {
    return MayAccept(static_cast<const btCollisionObject*>(p->m_clientObject), mask, triggers);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    int child = -1;
    // Only a compound needs a child index to tell which collider was hit; -1 means the object as a
    // whole.
    if (r.m_collisionObject->getCollisionShape()->isCompound() && r.m_localShapeInfo)
      child = r.m_localShapeInfo->m_triangleIndex;
    Collider* c = w.ColliderOf(r.m_collisionObject, child);
    // Returning the unchanged fraction keeps the search range as it was, so a refused trigger in
    // front does not hide a wall behind it. Bullet may report hits out of order, so farther ones
    // are dropped too.
    if (!Accept(c, mask, triggers) || r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    collider = c;
    // Bullet may give the normal in the object's frame; the rotation alone brings it to world
    // space, since a direction must not be translated.
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    point.setInterpolate3(from, to, r.m_hitFraction);
    return r.m_hitFraction;
  }
};

// Collects the colliders that touch the probe object. Bullet reports contact points rather than
// objects, so `found` can hold one collider several times and in no fixed order; OverlapSphere
// tidies that up.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
  WorldImpl& w;
  const btCollisionObject* probe;
  int mask;
  bool triggers;
  std::vector<Collider*> found;
  OverlapCallback(WorldImpl& world, const btCollisionObject* p, int m, bool t)
      : w(world), probe(p), mask(m), triggers(t) {}
  // Lets everything through, bypassing Bullet's group and mask test; addSingleResult does the
  // filtering.
  bool needsCollision(btBroadphaseProxy*) const override { return true; }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                           const btCollisionObjectWrapper* w1, int, int i1) override {
    // A positive distance is a gap. Up to 0.0001 still counts as touching, while a point 0.01 away
    // is dropped.
    if (cp.getDistance() > 1e-4f) return 0;
    // Bullet may put the probe on either side of the pair, so the other object and its child index
    // must be taken from the same, opposite side.
    bool probeIs0 = w0->getCollisionObject() == probe;
    const btCollisionObject* other = probeIs0 ? w1->getCollisionObject() : w0->getCollisionObject();
    int index = probeIs0 ? i1 : i0;
    Collider* c = w.ColliderOf(other, other->getCollisionShape()->isCompound() ? index : -1);
    if (Accept(c, mask, triggers)) found.push_back(c);
    return 0;
  }
};

}  // namespace

engine::Vec3 Physics::gravity() { return PhysicsWorld::Current().impl().gravity(); }

void Physics::SetGravity(engine::Vec3 g) {
  if (!Finite(g)) {
    engine::Log::Error("Physics.SetGravity: refused a gravity that is not finite");
    return;
  }
  PhysicsWorld::Current().impl().SetGravity(g);
}

void Physics::IgnoreCollision(Rigidbody* a, Rigidbody* b, bool ignore) {
  if (!a || !b || a == b) {
    engine::Log::Error("Physics.IgnoreCollision: needs two different rigid bodies");
    return;
  }
  PhysicsWorld& pw = PhysicsWorld::Current();
  pw.Sync();
  pw.impl().IgnorePair(a, b, ignore);
}

// The world is fetched and synced only when a pair really needs telling, so a list that is already
// ignored costs just the lookups. A bad pair is logged and skipped, and the rest still go through.
void Physics::IgnoreCollisions(std::span<const std::pair<Rigidbody*, Rigidbody*>> pairs) {
  PhysicsWorld* pw = nullptr;
  for (auto [a, b] : pairs) {
    if (!a || !b || a == b) {
      engine::Log::Error("Physics.IgnoreCollision: needs two different rigid bodies");
      continue;
    }
    if (GetIgnoreCollision(a, b)) continue;
    if (!pw) {
      pw = &PhysicsWorld::Current();
      pw->Sync();
    }
    pw->impl().IgnorePair(a, b, true);
  }
}

bool Physics::GetIgnoreCollision(const Rigidbody* a, const Rigidbody* b) {
  // TryCurrent keeps a mere question from creating a world; without one, no pair is ignored.
  PhysicsWorld* pw = PhysicsWorld::TryCurrent();
  return pw && pw->impl().IgnoresPair(a, b);
}

bool Physics::Raycast(const engine::Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
  // Infinity passes as a distance, since it is the default and is capped below; only NaN and
  // negative values are refused.
  if (!Finite(ray.origin) || !Finite(ray.direction) || std::isnan(maxDistance) || maxDistance < 0) {
    engine::Log::Error("Physics.Raycast: refused a ray or distance that is not a finite number");
    return false;
  }
  engine::Vec3 dir = ray.direction.Normalized();
  if (dir.SqrLength() == 0) return false;
  // The ray needs a finite end point, which an infinite distance would not give, so its length is
  // capped at 1e6.
  float dist = std::min(maxDistance, 1e6f);
  PhysicsWorld& pw = PhysicsWorld::Current();
  pw.Sync();
  btVector3 from = ToBt(ray.origin), to = ToBt(ray.origin + dir * dist);
  RayCallback cb(pw.impl(), layerMask, SeesTriggers(triggers), from, to);
  BulletWorld(pw).rayTest(from, to, cb);
  // `hit` is written only after this test, so a miss leaves the caller's struct as it was.
  if (!cb.collider) return false;
  hit.point = FromBt(cb.point);
  hit.normal = FromBt(cb.normal).Normalized();
  // The fraction runs from 0 at the origin to 1 at the end point: 0.2 on a ray of length 50 is a
  // distance of 10. This holds because `dir` has unit length.
  hit.distance = cb.m_closestHitFraction * dist;
  hit.collider = cb.collider;
  hit.rigidbody = cb.collider->attachedRigidbody();
  hit.object = &cb.collider->object();
  return true;
}

std::optional<RaycastHit> Physics::Raycast(const engine::Ray& ray, float maxDistance, int layerMask,
                                           QueryTriggerInteraction triggers) {
  RaycastHit hit;
  if (!Raycast(ray, hit, maxDistance, layerMask, triggers)) return std::nullopt;
  return hit;
}

std::vector<Collider*> Physics::OverlapSphere(engine::Vec3 centre, float radius, int layerMask,
                                              QueryTriggerInteraction triggers) {
  if (!Finite(centre) || !std::isfinite(radius) || radius < 0) {
    engine::Log::Error("Physics.OverlapSphere: refused a centre or radius that is not a finite number");
    return {};
  }
  PhysicsWorld& pw = PhysicsWorld::Current();
  pw.Sync();
  // A zero radius is raised to 0.0001, so a point query still has a small sphere to test. Shape
  // and probe live on the stack and are never added to the world.
  btSphereShape sphere(std::max(radius, 1e-4f));
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(centre)));
  OverlapCallback cb(pw.impl(), &probe, layerMask, SeesTriggers(triggers));
  BulletWorld(pw).contactTest(&probe, cb);
  auto& v = cb.found;
  // Sorting puts repeats next to each other, which std::unique needs: sequences 2, 1, 2 become 1,
  // 2, 2 and then 1, 2. It also makes the order independent of Bullet's and of pointer values.
  std::sort(v.begin(), v.end(), [](Collider* a, Collider* b) { return a->sequence() < b->sequence(); });
  v.erase(std::unique(v.begin(), v.end()), v.end());
  return v;
}

}  // namespace physics
