/*
 * The base class drives these overrides in a fixed order: the pinning on a ray hit, then the layer
 * filter, then the first-drag notice when the drag routine runs.
 */
#include "ragdoll/ObjectDragRigidBody.h"

#include "game/GameManager.h"
#include "platform/engine/Object.h"
#include "platform/physics/Layers.h"

RG_COMPONENT(ObjectDragRigidBody)

void ObjectDragRigidBody::Describe(engine::TypeBuilder<ObjectDragRigidBody>& t) {
  t.Base<SpringJointDragger>()
      .Field("lockZPos", &ObjectDragRigidBody::lockZPos)
      .Field("lockXPos", &ObjectDragRigidBody::lockXPos)
      .Field("Manager", &ObjectDragRigidBody::Manager);
}

void ObjectDragRigidBody::Start() {
  SpringJointDragger::Start();
  if (!Manager) Manager = GameManager::Instance;
}

bool ObjectDragRigidBody::Accepts(int layer) const {
  return layer == physics::Layers::NameToLayer("HitObject") || layer == physics::Layers::NameToLayer("DragOnly");
}

void ObjectDragRigidBody::OnRayHitBody() {
  engine::Vec3 p = object().position();
  // With only lockZPos set, (3, 2, 5) becomes (3, 2, 0); with neither flag the position is not
  // written.
  if (lockZPos) p.z = 0;
  if (lockXPos) p.x = 0;
  if (lockZPos || lockXPos) object().SetPosition(p);
}

void ObjectDragRigidBody::OnGrabStart() { FirstDragNotice(Manager.get()); }
