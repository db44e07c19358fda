/*
 * Ties a collider's life cycle to the physics world and answers questions about its body and
 * bounds. Enabling joins the world; disabling, destroying and destruction leave it.
 */
#include "platform/physics/Collider.h"

#include "platform/engine/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WorldImpl.h"
#include "platform/physics/WorldMembership.h"

namespace physics {

// Defined here because the header only forward-declares btCollisionShape, which shape_ needs
// complete to be destroyed.
Collider::Collider() = default;

void Collider::Describe(engine::TypeBuilder<Collider>& t) {
  t.Field("isTrigger", &Collider::isTrigger)
      .Field("center", &Collider::center)
      .Operation("Refresh", &Collider::Refresh);
}

void Collider::OnEnable() { JoinWorld(*this, world_); }

void Collider::OnDisable() { LeaveWorld(*this, world_); }

void Collider::OnDestroy() { LeaveWorld(*this, world_); }

Collider::~Collider() { LeaveWorld(*this, world_); }

Rigidbody* Collider::attachedRigidbody() const {
  if (owner_) return owner_;
  // Once registered, a missing owner is the answer; before that, the walk below looks for the
  // nearest enabled body.
  if (registered_) return nullptr;
  for (engine::Object* o = &object(); o; o = o->parent())
    for (Rigidbody* rb : o->GetComponents<Rigidbody>())
      if (rb->isActiveAndEnabled()) return rb;
  return nullptr;
}

Bounds Collider::bounds() const {
  engine::Object& o = object();
  std::unique_ptr<btCollisionShape> temp;
  const btCollisionShape* shape = shape_.get();
  // A missing or outdated shape is measured through a temporary one, leaving the stored shape
  // alone.
  if (!shape || shapeDirty_) {
    temp = BuildShape(o.lossyScale());
    shape = temp.get();
  }
  engine::Vec3 c = o.TransformPoint(center);
  // An unusable size yields a box of zero extent at the centre.
  if (!shape) return Bounds{c, {}};
  btVector3 mn, mx;
  shape->getAabb(btTransform(ToBt(o.rotation()), ToBt(c)), mn, mx);
  engine::Vec3 a = FromBt(mn), b = FromBt(mx);
  // Centre and half extents: corners at 1 and 5 on an axis give 3 and 2.
  return Bounds{(a + b) * 0.5f, (b - a) * 0.5f};
}

void Collider::Refresh() {
  // Set even while unregistered, so bounds won't rely on the old shape.
  shapeDirty_ = true;
  if (world_ && registered_) world_->impl().MarkColliderDirty(this);
}

}  // namespace physics
