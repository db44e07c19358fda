#pragma once
// The prop picker of the object drag: like GetCloseJoint, but only props on the
// "HitObject" layer are candidates, and the pulled body is the one on the picked
// collider's own object.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Math.h"

namespace physics {
class Collider;
class Rigidbody;
}  // namespace physics

class GetCloseObject : public engine::Component {
 public:
  // Radius of the query sphere, in world units.
  float objectRadius = 50;
  // The picked collider; empty when nothing qualified.
  engine::Ref<physics::Collider> nearbyJointCollider;
  // The rigid body on the picked collider's own object (no search among ancestors).
  engine::Ref<physics::Rigidbody> nearbyjointRigidbody;
  // Distance from the pick point to the picked collider's object; infinity when nothing qualified.
  float closestDistance = 0;
  // Everything the last query returned, filtered or not, in query order.
  std::vector<engine::Ref<physics::Collider>> colliders;

  static void Describe(engine::TypeBuilder<GetCloseObject>& t);

  // Picks at the world point `startpos`; the result is in the fields.
  void GetNearByJoint(engine::Vec3 startpos);
  // The last pick point.
  engine::Vec3 lastPickPoint() const { return startpos_; }

 private:
  engine::Vec3 startpos_;
};
