#pragma once
// A rigid body on its object. Colliders on the object and on descendants without
// a body of their own form its shape (one compound body).
//
// The public fields may be changed at any time; the world applies them before its
// next step. Drag is a per-step velocity factor 1 / (1 + drag × dt).
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Math.h"

class btCollisionShape;
class btRigidBody;

namespace physics {

class Collider;
class PhysicsWorld;
class WorldImpl;

// How AddForce and friends act on the body.
enum class ForceMode {
  Force,           // continuous force in newtons, over the step (mass-dependent)
  Acceleration,    // continuous acceleration, over the step (mass-independent)
  Impulse,         // instant change of momentum (mass-dependent)
  VelocityChange,  // instant change of velocity (mass-independent)
};

enum class CollisionDetectionMode {
  Discrete,               // contacts at the step's positions only
  Continuous,             // swept against static and other bodies so fast bodies do not tunnel
  ContinuousDynamic,      // as Continuous
  ContinuousSpeculative,  // as Continuous
};

class Rigidbody : public engine::Component {
 public:
  float mass = 1;             // kilograms; values <= 0 or not finite are refused (1 kept)
  float drag = 0;             // linear drag
  float angularDrag = 0.05f;  // angular drag
  bool useGravity = true;     // whether world gravity acts on it
  bool isKinematic = false;   // moved only by its transform; forces are ignored
  CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;
  float maxAngularVelocity = 7;  // radians per second, clamped after each step

  Rigidbody();
  static void Describe(engine::TypeBuilder<Rigidbody>& t);

  // --- Hooks. ---
  // Registers the body with the world; it is built before the next step or query.
  void OnEnable() override;
  // Removes the body from the world (its joints stop acting).
  void OnDisable() override;
  void OnDestroy() override;
  ~Rigidbody() override;

  // --- Operations. ---
  // Linear velocity in world space.
  engine::Vec3 velocity() const;
  void SetVelocity(engine::Vec3 v);
  // Angular velocity in world space, radians per second.
  engine::Vec3 angularVelocity() const;
  void SetAngularVelocity(engine::Vec3 w);
  // Centre of mass in the body's own frame; by default the volume-weighted centre
  // of its colliders. Setting it keeps it until ResetCenterOfMass.
  engine::Vec3 centerOfMass() const;
  void SetCenterOfMass(engine::Vec3 local);
  void ResetCenterOfMass();
  // Centre of mass in world space.
  engine::Vec3 worldCenterOfMass() const;
  // The body's pose (its object's world position and rotation).
  engine::Vec3 position() const;
  void SetPosition(engine::Vec3 p);
  engine::Quat rotation() const;
  void SetRotation(engine::Quat r);
  // Moves a kinematic body to a pose during the next step (pushing what it meets);
  // for a dynamic body it teleports.
  void MovePosition(engine::Vec3 p);
  void MoveRotation(engine::Quat r);

  // Adds a force at the centre of mass. Non-finite input is refused with a log line.
  void AddForce(engine::Vec3 force, ForceMode mode = ForceMode::Force);
  // Adds a force given in the body's own frame.
  void AddRelativeForce(engine::Vec3 force, ForceMode mode = ForceMode::Force);
  // Adds a force at a world point (giving torque about the centre of mass).
  void AddForceAtPosition(engine::Vec3 force, engine::Vec3 worldPoint, ForceMode mode = ForceMode::Force);
  // Adds a torque in world space.
  void AddTorque(engine::Vec3 torque, ForceMode mode = ForceMode::Force);
  // Pushes the body away from `centre`: strength × (1 − d / radius) along the
  // direction from (centre − up × upwardsModifier) to the centre of mass, where d is
  // the distance from `centre` to the centre of mass; nothing when d > radius. A
  // radius of 0 pushes with full strength at any distance.
  void AddExplosionForce(float strength, engine::Vec3 centre, float radius, float upwardsModifier = 0,
                         ForceMode mode = ForceMode::Force);
  // Velocity of the body's material at a world point.
  engine::Vec3 GetPointVelocity(engine::Vec3 worldPoint) const;
  // The world-space inertia tensor times `angularAcceleration`: the torque that
  // gives the body that angular acceleration. Zero for a body not yet built, a
  // body without mass (static or kinematic) or a degenerate tensor.
  engine::Vec3 InertiaTimes(engine::Vec3 angularAcceleration) const;
  // Puts the body to rest / wakes it.
  void Sleep();
  void WakeUp();
  bool IsSleeping() const;
  // The colliders forming the body's shape, in creation order.
  const std::vector<Collider*>& colliders() const { return colliders_; }

 private:
  friend class WorldImpl;
  friend btRigidBody* BulletBody(const Rigidbody* body);
  // Logs `what` the first time this body refuses something; returns true.
  bool LogRefusal(const char* what);
  // True, through LogRefusal, when `v` is not finite.
  bool Refuse(engine::Vec3 v, const char* what);
  void EnsureBuilt() const;
  btRigidBody* body_ = nullptr;
  // The shape the world made for the body (a compound of its colliders, or an
  // empty shape); null while the body uses its one collider's shape as it is.
  std::unique_ptr<btCollisionShape> ownShape_;
  PhysicsWorld* world_ = nullptr;
  std::vector<Collider*> colliders_;
  engine::Vec3 com_;  // centre of mass in the object's frame
  bool comOverridden_ = false;
  std::uint64_t syncedVersion_ = 0;  // object transformVersion when last in sync
  engine::Vec3 preStepVelocity_;     // linear velocity at the start of the last step
  // Applied values, compared with the fields before each step.
  float appliedMass_ = -1, appliedDrag_ = -1, appliedAngularDrag_ = -1;
  int appliedLayer_ = -1;
  int appliedFlags_ = -1;
  bool loggedRefusal_ = false;
  int depth_ = 0;                    // hierarchy depth, for writing poses parents first
  Rigidbody* parentBody_ = nullptr;  // body on the parent object, whose pose places this one
  // The object pose written from the body in step `writtenStep_`, for placing
  // the bodies below it in the same step.
  engine::Vec3 writtenPosition_;
  engine::Quat writtenRotation_;
  std::uint64_t writtenStep_ = 0;
};

}  // namespace physics
