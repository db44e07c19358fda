// The world's events: joint breaks, and contact and trigger pairs gathered
// after each step, then dispatched to the components of both objects.
#include "platform/physics/WorldImpl.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Rigidbody.h"

namespace physics {

using engine::Vec3;

// ---------------------------------------------------------------------------
// Joint breaks

void WorldImpl::CheckJointBreaks() {
  for (Joint* j : joints_) {
    if (j->broken_ || !(j->breakForce < engine::kInfinity || j->breakTorque < engine::kInfinity)) continue;
    if (!j->active()) continue;
    Vec3 f = j->currentForce(), t = j->currentTorque();
    j->currentForce_ = f;
    j->currentTorque_ = t;
    float force = f.Length(), torque = t.Length();
    bool breaks = j->breakForce <= 0 || j->breakTorque <= 0 || force > j->breakForce || torque > j->breakTorque;
    if (!breaks) continue;
    j->broken_ = true;
    DestroyConstraint(j);
    Event e{};
    e.kind = EventKind::JointBreak;
    e.keyA = 0;  // breaks keep joint order
    e.keyB = std::uint64_t(events_.size());
    e.joint = j;
    e.force = force;
    events_.push_back(std::move(e));
  }
}

// ---------------------------------------------------------------------------
// Events

void WorldImpl::SetContactPoints(Event& e, const btPersistentManifold& m, bool aIsBody0) const {
  for (int i = 0; i < m.getNumContacts(); ++i) {
    const btManifoldPoint& cp = m.getContactPoint(i);
    Collider* c0 = ColliderOf(m.getBody0(), cp.m_index0);
    Collider* c1 = ColliderOf(m.getBody1(), cp.m_index1);
    Collider* ca = aIsBody0 ? c0 : c1;
    Collider* cb = aIsBody0 ? c1 : c0;
    if (ca != e.a || cb != e.b) continue;
    Vec3 n = FromBt(cp.m_normalWorldOnB);  // on body 1, pointing toward body 0
    ContactPoint p;
    p.point = (FromBt(cp.getPositionWorldOnA()) + FromBt(cp.getPositionWorldOnB())) * 0.5f;
    p.normal = aIsBody0 ? n : -n;
    p.separation = cp.getDistance();
    p.thisCollider = e.a;
    p.otherCollider = e.b;
    e.contacts.push_back(p);
  }
}

void WorldImpl::GatherEvents() {
  const std::uint64_t stamp = steps_;
  auto velocityOf = [](Collider* c) -> Vec3 {
    Rigidbody* b = c->owner_;
    if (!b || !b->body_) return {};
    return b->isKinematic ? FromBt(b->body_->getLinearVelocity()) : b->preStepVelocity_;
  };
  const int n = dispatcher_->getNumManifolds();
  btPersistentManifold* const* manifolds = n > 0 ? dispatcher_->getInternalManifoldPointer() : nullptr;
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = manifolds[i];
    int np = m->getNumContacts();
    if (np == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    bool trig = ((o0->getCollisionFlags() | o1->getCollisionFlags()) & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
    bool single = !o0->getCollisionShape()->isCompound() && !o1->getCollisionShape()->isCompound();
    // The points of a compound's manifold mostly join the same two colliders:
    // a pair met again at the next point is already stamped for this step.
    const Collider* last0 = nullptr;
    const Collider* last1 = nullptr;
    for (int k = 0; k < (single ? 1 : np); ++k) {
      const btManifoldPoint& cp = m->getContactPoint(k);
      Collider* c0 = ColliderOf(o0, cp.m_index0);
      Collider* c1 = ColliderOf(o1, cp.m_index1);
      if (!c0 || !c1 || c0 == c1 || (c0 == last0 && c1 == last1)) continue;
      last0 = c0;
      last1 = c1;
      bool swap = c1->sequence_ < c0->sequence_;
      Collider* a = swap ? c1 : c0;
      Collider* b = swap ? c0 : c1;
      std::uint64_t key = (a->sequence_ << 32) | (b->sequence_ & 0xffffffffu);
      auto& map = trig ? triggers_ : contacts_;
      auto [it, inserted] = map.try_emplace(key, PairState{a, b, stamp});
      if (!inserted) {
        it->second.stamp = stamp;
        continue;
      }
      Event e{};
      e.kind = trig ? EventKind::TriggerEnter : EventKind::ContactEnter;
      e.keyA = a->sequence_;
      e.keyB = b->sequence_;
      e.a = a;
      e.b = b;
      if (!trig) {
        e.relativeVelocity = velocityOf(b) - velocityOf(a);
        SetContactPoints(e, *m, !swap);
      }
      events_.push_back(std::move(e));
    }
  }
  for (int t = 0; t < 2; ++t) {
    auto& map = t ? triggers_ : contacts_;
    for (auto it = map.begin(); it != map.end();) {
      if (it->second.stamp == stamp) {
        ++it;
        continue;
      }
      Event e{};
      e.kind = t ? EventKind::TriggerExit : EventKind::ContactExit;
      e.keyA = it->second.a->sequence_;
      e.keyB = it->second.b->sequence_;
      e.a = it->second.a;
      e.b = it->second.b;
      e.relativeVelocity = velocityOf(e.b) - velocityOf(e.a);
      events_.push_back(std::move(e));
      it = map.erase(it);
    }
  }
}

void WorldImpl::DropPairsOf(Collider* c) {
  for (auto* map : {&contacts_, &triggers_})
    std::erase_if(*map, [c](const auto& kv) { return kv.second.a == c || kv.second.b == c; });
  for (Event& e : events_)
    if (e.a == c || e.b == c) e.a = e.b = nullptr;
}

template <class F>
void WorldImpl::SendTo(engine::Object* target, engine::Object* skip, unsigned hooks, const char* hook, const F& f) {
  if (!target || target == skip || !target->alive()) return;
  // The components as they are now: one added by a hook waits for the next
  // event, one destroyed by a hook reads as empty. A hook that sends events
  // itself appends after this list and takes its part off before returning.
  // Only the components whose type overrides the hook are listed: the others'
  // hook does nothing.
  const std::size_t first = receivers_.size();
  for (auto& c : target->components())
    if (c->type().physicsHooks & hooks) receivers_.emplace_back(c.get());
  const std::size_t end = receivers_.size();
  for (std::size_t i = first; i < end; ++i) {
    engine::Component* c = receivers_[i].get();
    if (!c || !c->isActiveAndEnabled()) continue;
    engine_.Guard(c, hook, [&] { f(c); });
  }
  receivers_.resize(first);
}

void WorldImpl::Dispatch() {
  if (events_.empty()) return;
  std::stable_sort(events_.begin(), events_.end(), [](const Event& x, const Event& y) {
    if (x.kind != y.kind) return x.kind < y.kind;
    if (x.keyA != y.keyA) return x.keyA < y.keyA;
    return x.keyB < y.keyB;
  });
  // The list dispatched is taken out of events_ (what a hook drops or adds
  // concerns the next step's events), its storage handed back when done.
  std::vector<Event> events = std::move(events_);
  events_ = std::move(spareEvents_);
  events_.clear();
  for (std::size_t i = 0; i < events.size(); ++i) {
    Event& e = events[i];
    if (e.kind == EventKind::JointBreak) {
      if (!e.joint) continue;
      engine::Object* o = &e.joint->object();
      float force = e.force;
      Joint* j = e.joint;
      SendTo(o, nullptr, engine::ComponentType::kJointBreakHook, "OnJointBreak",
             [force](engine::Component* c) { c->OnJointBreak(force); });
      if (j->alive()) engine_.Destroy(j);
      continue;
    }
    if (!e.a || !e.b) continue;
    Collider* a = e.a;
    Collider* b = e.b;
    engine::Object* aObj = &a->object();
    engine::Object* bObj = &b->object();
    engine::Object* aBody = a->owner_ ? &a->owner_->object() : nullptr;
    engine::Object* bBody = b->owner_ ? &b->owner_->object() : nullptr;
    if (e.kind == EventKind::TriggerExit || e.kind == EventKind::TriggerEnter) {
      const char* hook = e.kind == EventKind::TriggerEnter ? "OnTriggerEnter" : "OnTriggerExit";
      bool enter = e.kind == EventKind::TriggerEnter;
      auto toA = [&](engine::Component* c) { enter ? c->OnTriggerEnter(*b) : c->OnTriggerExit(*b); };
      auto toB = [&](engine::Component* c) { enter ? c->OnTriggerEnter(*a) : c->OnTriggerExit(*a); };
      constexpr unsigned kTrigger = engine::ComponentType::kTriggerHooks;
      SendTo(aObj, nullptr, kTrigger, hook, toA);
      SendTo(aBody, aObj, kTrigger, hook, toA);
      SendTo(bObj, nullptr, kTrigger, hook, toB);
      SendTo(bBody, bObj, kTrigger, hook, toB);
      continue;
    }
    Collision ca;
    ca.relativeVelocity = e.relativeVelocity;
    ca.contacts = std::move(e.contacts);  // the event is done with once dispatched
    ca.collider = b;
    ca.rigidbody = b->owner_;
    ca.object = bBody ? bBody : bObj;
    // B's view mirrors A's contacts; it is made when the first of B's
    // components that handles contacts is reached (often none is).
    Collision cb;
    bool cbMade = false;
    Rigidbody* aOwner = a->owner_;  // as it is now: a hook sent to A may take the body away
    auto makeB = [&] {
      if (cbMade) return;
      cbMade = true;
      cb.relativeVelocity = -e.relativeVelocity;
      cb.contacts.reserve(ca.contacts.size());
      for (const ContactPoint& p : ca.contacts) cb.contacts.push_back({p.point, -p.normal, p.separation, b, a});
      cb.collider = a;
      cb.rigidbody = aOwner;
      cb.object = aBody ? aBody : aObj;
    };
    bool enter = e.kind == EventKind::ContactEnter;
    const char* hook = enter ? "OnCollisionEnter" : "OnCollisionExit";
    auto toA = [&](engine::Component* c) { enter ? c->OnCollisionEnter(ca) : c->OnCollisionExit(ca); };
    auto toB = [&](engine::Component* c) {
      makeB();
      enter ? c->OnCollisionEnter(cb) : c->OnCollisionExit(cb);
    };
    constexpr unsigned kContact = engine::ComponentType::kCollisionHooks;
    SendTo(aObj, nullptr, kContact, hook, toA);
    SendTo(aBody, aObj, kContact, hook, toA);
    SendTo(bObj, nullptr, kContact, hook, toB);
    SendTo(bBody, bObj, kContact, hook, toB);
  }
  events.clear();
  spareEvents_ = std::move(events);
}

}  // namespace physics
