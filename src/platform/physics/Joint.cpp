#include "platform/physics/Joint.h"

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WorldImpl.h"

namespace physics {

void Joint::Describe(engine::TypeBuilder<Joint>& t) {
  t.Field("connectedBody", &Joint::connectedBody)
      .Field("anchor", &Joint::anchor)
      .Field("connectedAnchor", &Joint::connectedAnchor)
      .Field("autoConfigureConnectedAnchor", &Joint::autoConfigureConnectedAnchor)
      .Field("breakForce", &Joint::breakForce)
      .Field("breakTorque", &Joint::breakTorque)
      .Field("enableCollision", &Joint::enableCollision)
      .Operation("Refresh", &Joint::Refresh);
}

void Joint::OnEnable() {
  world_ = &PhysicsWorld::For(engine());
  world_->Register(this);
}

void Joint::OnDisable() {
  if (world_) world_->Unregister(this);
}

void Joint::OnDestroy() {
  OnDisable();
  world_ = nullptr;
}

Joint::~Joint() {
  if (world_ && registered_) world_->Unregister(this);
}

void Joint::Refresh() {
  if (world_ && registered_) world_->impl().MarkJointDirty(this);
}

Rigidbody* Joint::body() const { return object().GetComponent<Rigidbody>(); }

}  // namespace physics
