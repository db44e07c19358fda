/*
 * Finds the nearest draggable object around a point and publishes it in the component's fields.
 * One call to GetNearByJoint clears the last pick, collects the overlapping colliders, filters
 * them and keeps the closest, then looks up the body to pull. Callers read the fields afterwards,
 * as nothing is returned.
 */
#include "ragdoll/GetCloseJoint.h"

#include "platform/engine/Object.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "ragdoll/CollisionCheckPuppet.h"

RG_COMPONENT(GetCloseJoint)

void GetCloseJoint::Describe(engine::TypeBuilder<GetCloseJoint>& t) {
  t.Field("jointRadius", &GetCloseJoint::jointRadius)
      .Field("nearbyJointCollider", &GetCloseJoint::nearbyJointCollider)
      .Field("nearbyjointRigidbody", &GetCloseJoint::nearbyjointRigidbody)
      .Field("closestDistance", &GetCloseJoint::closestDistance)
      .Field("colliders", &GetCloseJoint::colliders)
      .Field("isCharacter", &GetCloseJoint::isCharacter)
      .Field("RagdollNo", &GetCloseJoint::RagdollNo);
}

void GetCloseJoint::GetNearByJoint(engine::Vec3 startpos) {
  startpos_ = startpos;
  nearbyJointCollider.Reset();
  nearbyjointRigidbody.Reset();
  // Infinity lets the first qualifying collider win and marks an empty pick.
  closestDistance = engine::kInfinity;

  const int hitLayer = physics::Layers::NameToLayer("HitObject");
  const int dragLayer = physics::Layers::NameToLayer("DragOnly");
  colliders.clear();
  for (physics::Collider* c : physics::Physics::OverlapSphere(startpos, jointRadius)) colliders.emplace_back(c);

  for (const auto& ref : colliders) {
    physics::Collider* c = ref.get();
    if (!c) continue;
    engine::Object& o = c->object();
    bool character = o.GetComponent<CollisionCheckPuppet>() != nullptr;
    // A CollisionCheckPuppet on the object qualifies it on any layer; everything else must be on
    // one of the two layers.
    if (!character && o.layer() != hitLayer && o.layer() != dragLayer) continue;
    // Only the object's origin counts, not the nearest point of the collider.
    float d = engine::Distance(startpos, o.position());
    // Strictly less, so ties keep the earlier collider: for distances 3, 2, 2 the second is
    // picked.
    if (d < closestDistance) {
      closestDistance = d;
      nearbyJointCollider.Reset(c);
      isCharacter = character;
    }
  }

  physics::Collider* picked = nearbyJointCollider.get();
  if (!picked) return;
  engine::Object& o = picked->object();
  auto* watcher = o.GetComponent<CollisionCheckPuppet>();
  physics::Rigidbody* body = o.GetComponent<physics::Rigidbody>();
  // A bone without a body of its own is pulled through a body found among its parents; a prop
  // without one leaves the body empty.
  if (!body && watcher) body = o.GetComponentInParent<physics::Rigidbody>();
  nearbyjointRigidbody.Reset(body);
  // A prop has no watcher, so RagdollNo keeps its earlier value.
  if (watcher) RagdollNo = watcher->RagdollNo;
}
