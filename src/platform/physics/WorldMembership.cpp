/*
 * Holds the template bodies that tie a component to its world through the caller's own pointer,
 * which is non-null from join until leave.
 */
#include "platform/physics/WorldMembership.h"

#include <utility>

#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"

namespace physics {

template <class C>
void JoinWorld(C& component, PhysicsWorld*& world) {
  world = &PhysicsWorld::For(component.engine());
  // Runs after the pointer is set, so code reached from Register already sees it.
  world->Register(&component);
}

template <class C>
void LeaveWorld(C& component, PhysicsWorld*& world) {
  // Clears the pointer before unregistering, so a nested or repeated leave finds null and stops.
  if (PhysicsWorld* w = std::exchange(world, nullptr)) w->Unregister(&component);
}

// The bodies are visible only here, so another component type needs its own pair of instantiations
// to link.
template void JoinWorld(Rigidbody&, PhysicsWorld*&);
template void JoinWorld(Collider&, PhysicsWorld*&);
template void JoinWorld(Joint&, PhysicsWorld*&);
template void JoinWorld(WheelCollider&, PhysicsWorld*&);
template void LeaveWorld(Rigidbody&, PhysicsWorld*&);
template void LeaveWorld(Collider&, PhysicsWorld*&);
template void LeaveWorld(Joint&, PhysicsWorld*&);
template void LeaveWorld(WheelCollider&, PhysicsWorld*&);

}  // namespace physics
