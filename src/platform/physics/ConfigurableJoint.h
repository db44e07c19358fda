#pragma once
// A joint with per-axis freedom and drives, in the joint frame given by `axis`
// (its x axis) and `secondaryAxis` (its y axis), both in this body's frame.
//
// Linear axes: locked, limited to ±linearLimit.limit, or free; xDrive/yDrive/zDrive
// pull toward targetPosition (joint frame) and damp toward targetVelocity.
// Angular axes: x limited to lowAngularXLimit..highAngularXLimit, y to ±angularYLimit,
// z to ±angularZLimit (degrees). The angular drives (angularXDrive for x and
// angularYZDrive for y, z; or slerpDrive for all three in Slerp mode) turn this
// body, relative to the connected body (or the world), toward `targetRotation`
// and damp the relative angular velocity toward `targetAngularVelocity` (joint
// frame, radians per second). targetRotation is the rotation of this body's joint
// frame relative to its pose when the joint was built, identity meaning "stay as built".
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/engine/ComponentType.h"
#include "platform/engine/Math.h"
#include "platform/physics/Joint.h"
#include "platform/physics/JointTypes.h"

namespace physics {

class ConfigurableJoint : public Joint {
 public:
  engine::Vec3 axis{1, 0, 0};
  engine::Vec3 secondaryAxis{0, 1, 0};
  ConfigurableJointMotion xMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion yMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion zMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion angularXMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion angularYMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion angularZMotion = ConfigurableJointMotion::Free;
  SoftJointLimit linearLimit;
  SoftJointLimit lowAngularXLimit;
  SoftJointLimit highAngularXLimit;
  SoftJointLimit angularYLimit;
  SoftJointLimit angularZLimit;
  engine::Vec3 targetPosition;
  engine::Vec3 targetVelocity;
  JointDrive xDrive;
  JointDrive yDrive;
  JointDrive zDrive;
  engine::Quat targetRotation;
  engine::Vec3 targetAngularVelocity;
  RotationDriveMode rotationDriveMode = RotationDriveMode::XYAndZ;
  JointDrive angularXDrive;
  JointDrive angularYZDrive;
  JointDrive slerpDrive;

  static void Describe(engine::TypeBuilder<ConfigurableJoint>& t);

  // --- Operations. ---
  // The rotation of this body's joint frame relative to its pose when built
  // (what the angular drives compare with targetRotation).
  engine::Quat currentRotation() const;

  // --- Used by the world. ---
  btTypedConstraint* BuildConstraint(Rigidbody& a, Rigidbody* b, engine::Vec3 anchorA, engine::Vec3 anchorB) override;
  // Applies the limits, drives and targets (read every step, so they may change freely).
  void UpdateConstraint() override;

 private:
  // What the constraint is made from, as the bits of each value in one array of
  // words, so that a step compares it with the last applied in one comparison
  // of plain words (a NaN or a signed zero counts as a change).
  static constexpr std::size_t kSettingsWords = 6 + 5 + 2 * 3 + 3 * 3 + 4 + 3 + 1 + 3 * 3;
  using Settings = std::array<std::uint32_t, kSettingsWords>;
  Settings CurrentSettings() const;

  engine::Quat jointFrame_;  // joint frame in this body's centre-of-mass frame
  Settings applied_{};       // the settings last given to the constraint
  bool appliedValid_ = false;
};

}  // namespace physics
