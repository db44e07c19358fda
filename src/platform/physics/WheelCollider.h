#pragma once
// A wheel on a car body (the nearest rigid body at or above its object): a ray-cast
// suspension along the body's down axis from the wheel's mount point (the object's
// position plus `center`), with tyre forces at the contact. The wheel rolls along
// the object's forward axis turned by `steerAngle` about the body's up axis.
//
// Each physics step before the world steps: suspension force = spring × compression
// + damper × compression speed; drive force = motorTorque / radius along the rolling
// direction; braking opposes the rolling speed with up to brakeTorque / radius
// (never reversing it), plus a rolling resistance of 1.5 % of the load; sideways
// grip cancels sliding up to sidewaysFriction × load. Tyre forces act at the
// height of the centre of mass. suspensionSpring.targetPosition is not used.
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Math.h"
#include "platform/physics/JointTypes.h"

namespace physics {

class Rigidbody;
class PhysicsWorld;
class WorldImpl;

class WheelCollider : public engine::Component {
 public:
  engine::Vec3 center;              // mount point offset in the object's frame
  float radius = 0.5f;              // metres; must be > 0
  float mass = 20;                  // kilograms; read from scene data, the spin follows the ground speed
  float suspensionDistance = 0.3f;  // suspension travel, metres
  JointSpring suspensionSpring{35000, 4500, 0.5f};
  float forwardFriction = 1;   // grip coefficient along the rolling direction
  float sidewaysFriction = 1;  // grip coefficient across it
  float motorTorque = 0;       // newton metres; positive drives forward
  float brakeTorque = 0;       // newton metres; >= 0
  float steerAngle = 0;        // degrees about the body's up axis

  static void Describe(engine::TypeBuilder<WheelCollider>& t);

  // --- Hooks. ---
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  ~WheelCollider() override;

  // --- Operations. ---
  // World position and rotation of the wheel (centre on the suspension, turned by
  // steering and by rolling).
  void GetWorldPose(engine::Vec3& position, engine::Quat& rotation) const;
  // Whether the wheel touched the ground in the last step.
  bool isGrounded() const { return grounded_; }
  // Wheel spin in revolutions per minute.
  float rpm() const { return rpm_; }
  // The body the wheel acts on.
  Rigidbody* attachedRigidbody() const;

  // --- Used by the world. ---
  // Casts the suspension and applies the wheel's forces to its body for a step of `dt`.
  void Simulate(float dt);

 private:
  friend class WorldImpl;
  // The wheels on a body, which share its mass, counted once per body in a
  // step however many wheels it has.
  struct WheelCounts {
    std::vector<std::pair<const Rigidbody*, int>> counts;
    int Of(const Rigidbody& body);
  };
  void Simulate(float dt, WheelCounts& counts);
  PhysicsWorld* world_ = nullptr;
  bool grounded_ = false;
  float compression_ = 0;  // metres, last step
  float travel_ = 0;       // suspension length used for the pose
  float rpm_ = 0;
  float spinAngle_ = 0;  // degrees of rolling
  bool registered_ = false;
  // attachedRigidbody() as last looked up, and the structure version it was looked up at.
  mutable engine::Ref<Rigidbody> body_;
  mutable std::uint64_t bodyAt_ = 0;
  mutable bool bodyKnown_ = false;
};

}  // namespace physics
