#pragma once
// Plain settings records used by the joints and wheels, and how scene data reads
// them: a JSON object whose keys are the member names (absent keys keep the
// member initialisers, which are the defaults).
#include "platform/engine/FieldRecord.h"
#include "platform/engine/Math.h"

namespace physics {

// Angle limits of a hinge, in degrees.
struct JointLimits {
  float min = 0;
  float max = 0;
  float bounciness = 0;
  template <class V>
  static void Fields(V& v) {
    using Self = JointLimits;
    v(RG_FIELD(min));
    v(RG_FIELD(max));
    v(RG_FIELD(bounciness));
  }
};

// A motor turning a hinge toward a target angular velocity (degrees per second)
// with at most `force` (newton metres).
struct JointMotor {
  float targetVelocity = 0;
  float force = 0;
  bool freeSpin = false;
  template <class V>
  static void Fields(V& v) {
    using Self = JointMotor;
    v(RG_FIELD(targetVelocity));
    v(RG_FIELD(force));
    v(RG_FIELD(freeSpin));
  }
};

// A spring (stiffness, damping) toward a target position; wheel suspensions use
// its spring and damper (not targetPosition).
struct JointSpring {
  float spring = 0;
  float damper = 0;
  float targetPosition = 0;
  template <class V>
  static void Fields(V& v) {
    using Self = JointSpring;
    v(RG_FIELD(spring));
    v(RG_FIELD(damper));
    v(RG_FIELD(targetPosition));
  }
};

// A limit of a configurable joint: distance in metres (linear) or an angle in degrees.
struct SoftJointLimit {
  float limit = 0;
  float bounciness = 0;
  float contactDistance = 0;
  template <class V>
  static void Fields(V& v) {
    using Self = SoftJointLimit;
    v(RG_FIELD(limit));
    v(RG_FIELD(bounciness));
    v(RG_FIELD(contactDistance));
  }
};

// A drive of a configurable joint: a spring of `positionSpring` toward the target
// position or rotation, damped by `positionDamper`, plus a push toward the target
// velocity of up to positionDamper × |target velocity|, that push capped at
// `maximumForce`. Stiffness too high for the bodies' masses at 0.02 s steps is
// lowered to the largest stable value.
struct JointDrive {
  float positionSpring = 0;
  float positionDamper = 0;
  float maximumForce = engine::kInfinity;
  template <class V>
  static void Fields(V& v) {
    using Self = JointDrive;
    v(RG_FIELD(positionSpring));
    v(RG_FIELD(positionDamper));
    v(RG_FIELD(maximumForce));
  }
};

// Freedom of one axis of a configurable joint.
enum class ConfigurableJointMotion { Locked, Limited, Free };
// Which drives turn a configurable joint: angularXDrive and angularYZDrive, or slerpDrive on all axes.
enum class RotationDriveMode { XYAndZ, Slerp };

}  // namespace physics

template <>
struct engine::FieldTraits<physics::JointLimits> : engine::RecordFieldTraits<physics::JointLimits> {};
template <>
struct engine::FieldTraits<physics::JointMotor> : engine::RecordFieldTraits<physics::JointMotor> {};
template <>
struct engine::FieldTraits<physics::JointSpring> : engine::RecordFieldTraits<physics::JointSpring> {};
template <>
struct engine::FieldTraits<physics::SoftJointLimit> : engine::RecordFieldTraits<physics::SoftJointLimit> {};
template <>
struct engine::FieldTraits<physics::JointDrive> : engine::RecordFieldTraits<physics::JointDrive> {};
