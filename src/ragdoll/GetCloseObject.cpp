/*
 * Picks the nearest prop around a point in one pass: clear the old result, query a sphere, filter
 * by layer, keep the closest origin. The result stays in the fields for the drag code to read.
 */
#include "ragdoll/GetCloseObject.h"

#include "platform/engine/Object.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

RG_COMPONENT(GetCloseObject)

void GetCloseObject::Describe(engine::TypeBuilder<GetCloseObject>& t) {
  t.Field("objectRadius", &GetCloseObject::objectRadius)
      .Field("nearbyJointCollider", &GetCloseObject::nearbyJointCollider)
      .Field("nearbyjointRigidbody", &GetCloseObject::nearbyjointRigidbody)
      .Field("closestDistance", &GetCloseObject::closestDistance)
      .Field("colliders", &GetCloseObject::colliders);
}

void GetCloseObject::GetNearByJoint(engine::Vec3 startpos) {
  startpos_ = startpos;
  nearbyJointCollider.Reset();
  nearbyjointRigidbody.Reset();
  // The reset comes before the query, so a failed pick cannot leave an old prop with a usable
  // distance.
  closestDistance = engine::kInfinity;

  const int hitLayer = physics::Layers::NameToLayer("HitObject");
  colliders.clear();
  for (physics::Collider* c : physics::Physics::OverlapSphere(startpos, objectRadius)) colliders.emplace_back(c);

  for (const auto& ref : colliders) {
    physics::Collider* c = ref.get();
    if (!c || c->object().layer() != hitLayer) continue;
    float d = engine::Distance(startpos, c->object().position());
    // On equal distances the collider returned first stays picked.
    if (d < closestDistance) {
      closestDistance = d;
      nearbyJointCollider.Reset(c);
    }
  }
  // A picked collider whose object has no rigid body leaves the body reference empty.
  if (physics::Collider* picked = nearbyJointCollider.get())
    nearbyjointRigidbody.Reset(picked->object().GetComponent<physics::Rigidbody>());
}
