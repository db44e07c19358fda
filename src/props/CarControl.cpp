/*
 * Converts throttle and steering input into wheel collider settings every frame. Start caches the
 * body and the wheels; Update reads ForwardSpeed, derives one speed share for both torque and
 * steering, then writes to each wheel that still exists and has a collider.
 */
#include "props/CarControl.h"

#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "props/WheelControl.h"

RG_COMPONENT(CarControl)

void CarControl::Describe(engine::TypeBuilder<CarControl>& t) {
  t.Field("motorTorque", &CarControl::motorTorque)
      .Field("brakeTorque", &CarControl::brakeTorque)
      .Field("maxSpeed", &CarControl::maxSpeed)
      .Field("steeringRange", &CarControl::steeringRange)
      .Field("steeringRangeAtMaxSpeed", &CarControl::steeringRangeAtMaxSpeed)
      .Field("centreOfGravityOffset", &CarControl::centreOfGravityOffset)
      .Field("vInput", &CarControl::vInput);
}

void CarControl::Start() {
  rigidBody_.Reset(object().GetComponent<physics::Rigidbody>());
  if (physics::Rigidbody* rb = rigidBody_.get()) {
    engine::Vec3 com = rb->centerOfMass();
    com.y += centreOfGravityOffset;
    rb->SetCenterOfMass(com);
  } else {
    engine::Log::Warning("CarControl on " + object().name() + ": no rigid body to drive");
  }
  // Emptied first so that a repeated Start would not list a wheel twice.
  wheels_.clear();
  for (WheelControl* w : object().GetComponentsInChildren<WheelControl>()) wheels_.emplace_back(w);
}

float CarControl::ForwardSpeed() const {
  physics::Rigidbody* rb = rigidBody_.get();
  // Without a body the speed reads as 0, so Update treats the car as standing still.
  return rb ? engine::Dot(object().forward(), rb->velocity()) : 0.0f;
}

void CarControl::Update() {
  const float h = engine::Clamp(input::Input::GetAxis("Horizontal"), -1, 1);
  const float v = ForwardSpeed();
  // Only forward motion raises the share; rolling back, or a maxSpeed of 0 or less, leaves it at
  // 0. With the default settings, a speed of 10 gives s 0.5, a drive of 1000 and a steering range
  // of 20 degrees.
  const float s = maxSpeed > 0 && v > 0 ? engine::Clamp01(v / maxSpeed) : 0.0f;
  const float drive = motorTorque * (1 - s);
  const float range = steeringRange + (steeringRangeAtMaxSpeed - steeringRange) * s;
  // Zero counts as forward on both sides: a car at rest with no throttle
  // "accelerates" by nothing and does not hold itself with its brakes.
  const bool accelerates = (vInput >= 0) == (v >= 0);
  for (const engine::Ref<WheelControl>& ref : wheels_) {
    WheelControl* wheel = ref.get();
    if (!wheel) continue;
    physics::WheelCollider* collider = wheel->WheelCollider.get();
    if (!collider) continue;
    if (wheel->steerable) collider->steerAngle = h * range;
    // Each branch clears the opposing torque, which would otherwise keep its value from an earlier
    // frame. Rolling forward with vInput -0.5 and brakeTorque 2000 brakes each wheel with 1000,
    // motorized or not.
    if (accelerates) {
      if (wheel->motorized) collider->motorTorque = vInput * drive;
      collider->brakeTorque = 0;
    } else {
      collider->brakeTorque = brakeTorque * std::fabs(vInput);
      collider->motorTorque = 0;
    }
  }
}
