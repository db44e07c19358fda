#pragma once
// Drives a car: a rigid body on wheel colliders, each wheel carrying a
// WheelControl. Every frame it turns the throttle `vInput` and the horizontal
// input axis into the wheels' motor torque, brake torque and steer angle. The
// drive torque fades with forward speed and is gone at `maxSpeed`, so a car
// left on full throttle cruises at about that speed. A throttle against the
// direction of travel brakes every wheel instead.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"

namespace physics {
class Rigidbody;
}
class WheelControl;

class CarControl : public engine::Component {
 public:
  float motorTorque = 2000;            // drive torque at standstill (newton metres)
  float brakeTorque = 2000;            // brake torque at full input (newton metres)
  float maxSpeed = 20;                 // forward speed (units per second) at which the drive has faded to 0
  float steeringRange = 30;            // steering range in degrees at standstill
  float steeringRangeAtMaxSpeed = 10;  // steering range in degrees at maxSpeed
  float centreOfGravityOffset = -1;    // shift of the centre of mass along the car's own y, applied once
  float vInput = 0;                    // throttle: positive forward, negative backward; its size scales torque

  static void Describe(engine::TypeBuilder<CarControl>& t);

  // --- Hooks. ---
  // Takes the own body, lowers its centre of mass and collects the wheels.
  void Start() override;
  // Sets every wheel's steering, drive and brake for this frame.
  void Update() override;

  // --- Operations. ---
  // The car's speed along its forward direction (negative when rolling back).
  float ForwardSpeed() const;
  // The wheels found on the first frame, in hierarchy order.
  const std::vector<engine::Ref<WheelControl>>& wheels() const { return wheels_; }

 private:
  std::vector<engine::Ref<WheelControl>> wheels_;
  engine::Ref<physics::Rigidbody> rigidBody_;
};
