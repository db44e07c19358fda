#pragma once
// How the four physics components (Rigidbody, Collider, Joint, WheelCollider)
// join and leave their engine's world, in one place: enabling joins; disabling,
// destruction and the destructor leave and forget the world (leaving twice does
// nothing). A world that goes away first forgets its members itself, so their
// own teardown does not reach it.
namespace physics {

class PhysicsWorld;

// Registers `component` with the world of its engine (created on first use) and
// keeps that world in `world`.
template <class C>
void JoinWorld(C& component, PhysicsWorld*& world);
// Unregisters `component` from `world`, if it has one, and clears `world`.
template <class C>
void LeaveWorld(C& component, PhysicsWorld*& world);

}  // namespace physics
