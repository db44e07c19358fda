#pragma once
// What a contact event tells each party: the other party and the contact itself.
// Delivered to OnCollisionEnter/OnCollisionExit after the physics step; the
// pointers stay valid for the whole dispatch (destruction waits for the frame's end).
#include <vector>

#include "platform/engine/Math.h"

namespace engine {
class Object;
}

namespace physics {

class Collider;
class Rigidbody;

struct ContactPoint {
  engine::Vec3 point;    // world position of the contact
  engine::Vec3 normal;   // unit normal, pointing from the other party toward this one
  float separation = 0;  // signed distance of the surfaces (negative: overlapping)
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

struct Collision {
  // The other party's velocity minus this party's, measured at the start of the
  // step that made the contact (before the contact was resolved). Its magnitude
  // is the impact speed, the same for both parties.
  engine::Vec3 relativeVelocity;
  // The contact points (empty on exit).
  std::vector<ContactPoint> contacts;
  Collider* collider = nullptr;    // the other party's collider
  Rigidbody* rigidbody = nullptr;  // the other party's rigid body, null for static geometry
  // The other party's object: its rigid body's object if it has one, else its collider's.
  engine::Object* object = nullptr;
};

}  // namespace physics
