#pragma once
// The result of a raycast.
#include "platform/engine/Math.h"

namespace engine {
class Object;
}

namespace physics {

class Collider;
class Rigidbody;

struct RaycastHit {
  engine::Vec3 point;                // world point where the ray meets the surface
  engine::Vec3 normal;               // surface normal at that point
  float distance = 0;                // from the ray's origin to `point`
  Collider* collider = nullptr;      // the collider hit
  Rigidbody* rigidbody = nullptr;    // its attached rigid body, null for static geometry
  engine::Object* object = nullptr;  // the collider's object (its transform)
};

}  // namespace physics
