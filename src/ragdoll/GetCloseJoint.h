#pragma once
// The joint picker of the puppet drag: at a touch start it finds, around the
// touch's world point, the puppet bone or pickable prop whose object origin lies
// nearest, and keeps the result in its fields until the next pick.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Math.h"

namespace physics {
class Collider;
class Rigidbody;
}  // namespace physics

class GetCloseJoint : public engine::Component {
 public:
  // Radius of the query sphere, in world units.
  float jointRadius = 50;
  // The picked collider; empty when nothing qualified.
  engine::Ref<physics::Collider> nearbyJointCollider;
  // The body the drag pulls.
  engine::Ref<physics::Rigidbody> nearbyjointRigidbody;
  // Distance from the pick point to the picked collider's object; infinity when nothing qualified.
  float closestDistance = 0;
  // Everything the last query returned, filtered or not, in query order.
  std::vector<engine::Ref<physics::Collider>> colliders;
  // The pick is a puppet bone (kept from the previous pick when nothing or a prop is picked).
  bool isCharacter = false;
  // Which puppet the picked bone belongs to: 0 first, 1 second.
  int RagdollNo = 0;

  static void Describe(engine::TypeBuilder<GetCloseJoint>& t);

  // Picks at the world point `startpos`; the result is in the fields.
  void GetNearByJoint(engine::Vec3 startpos);
  // The last pick point.
  engine::Vec3 lastPickPoint() const { return startpos_; }

 private:
  engine::Vec3 startpos_;
};
