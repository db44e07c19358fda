/*
 * Turns per-axis joint settings into a Bullet six-axis spring constraint. BuildConstraint makes
 * the joint frame from the two axis vectors, creates the constraint and runs UpdateConstraint so
 * that it starts with its settings. On later steps UpdateConstraint packs the fields into words,
 * compares them with the last applied set and rewrites limits and drives only after a change. Axis
 * numbers 0 to 2 are linear x, y, z and 3 to 5 are angular x, y, z.
 */
#include "platform/physics/ConfigurableJoint.h"

#include <bit>
#include <cassert>
#include <cmath>

#include "platform/physics/Rigidbody.h"
#include "platform/physics/WorldImpl.h"

namespace physics {

using engine::Quat;
using engine::Vec3;

void ConfigurableJoint::Describe(engine::TypeBuilder<ConfigurableJoint>& t) {
  t.Base<Joint>()
      .Field("axis", &ConfigurableJoint::axis)
      .Field("secondaryAxis", &ConfigurableJoint::secondaryAxis)
      .Field("xMotion", &ConfigurableJoint::xMotion)
      .Field("yMotion", &ConfigurableJoint::yMotion)
      .Field("zMotion", &ConfigurableJoint::zMotion)
      .Field("angularXMotion", &ConfigurableJoint::angularXMotion)
      .Field("angularYMotion", &ConfigurableJoint::angularYMotion)
      .Field("angularZMotion", &ConfigurableJoint::angularZMotion)
      .Field("linearLimit", &ConfigurableJoint::linearLimit)
      .Field("lowAngularXLimit", &ConfigurableJoint::lowAngularXLimit)
      .Field("highAngularXLimit", &ConfigurableJoint::highAngularXLimit)
      .Field("angularYLimit", &ConfigurableJoint::angularYLimit)
      .Field("angularZLimit", &ConfigurableJoint::angularZLimit)
      .Field("targetPosition", &ConfigurableJoint::targetPosition)
      .Field("targetVelocity", &ConfigurableJoint::targetVelocity)
      .Field("xDrive", &ConfigurableJoint::xDrive)
      .Field("yDrive", &ConfigurableJoint::yDrive)
      .Field("zDrive", &ConfigurableJoint::zDrive)
      .Field("targetRotation", &ConfigurableJoint::targetRotation)
      .Field("targetAngularVelocity", &ConfigurableJoint::targetAngularVelocity)
      .Field("rotationDriveMode", &ConfigurableJoint::rotationDriveMode)
      .Field("angularXDrive", &ConfigurableJoint::angularXDrive)
      .Field("angularYZDrive", &ConfigurableJoint::angularYZDrive)
      .Field("slerpDrive", &ConfigurableJoint::slerpDrive);
}

namespace {

// Keeps the direction of `axis` and bends `secondary` to be perpendicular to it. Axis (1,0,0) with
// secondary (1,1,0) has dot product 1, so y becomes (0,1,0) and z becomes (0,0,1).
btMatrix3x3 JointBasis(Vec3 axis, Vec3 secondary) {
  btVector3 x = ToBt(axis.Normalized());
  // A zero axis has no direction, so x falls back to (1,0,0).
  if (x.length2() < 0.5f) x = btVector3(1, 0, 0);
  btVector3 y = ToBt(secondary);
  y -= x * x.dot(y);
  // A secondary that is zero or parallel to x leaves nothing to normalize, so a perpendicular is
  // picked instead.
  if (y.length2() < 1e-8f) {
    btVector3 t;
    btPlaneSpace1(x, y, t);
  }
  y.normalize();
  btVector3 z = x.cross(y);
  // The constructor takes rows, so x, y and z end up as the columns.
  return btMatrix3x3(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
}

// Euler angles (x, y, z) of a rotation in the order the constraint measures them.
btVector3 EulerXYZ(const btMatrix3x3& m) {
  // The index runs down the columns: e(5) is row 2, column 1. A turn of +30° about x has 0.5 there
  // and 0.866 in e(8), so the x angle comes out as -30°.
  auto e = [&](int i) { return m[i % 3][i / 3]; };
  float fi = e(2);
  // At ±1 the y angle is ±90° and the x and z turns share one axis, so z is set to 0 and x takes
  // the whole turn. These branches also keep a value rounded past 1 away from asin.
  if (fi < 1) {
    if (fi > -1) return {std::atan2(-e(5), e(8)), std::asin(e(2)), std::atan2(-e(1), e(0))};
    return {-std::atan2(e(3), e(4)), -SIMD_HALF_PI, 0};
  }
  return {std::atan2(e(3), e(4)), SIMD_HALF_PI, 0};
}

void SetLimit(btGeneric6DofSpring2Constraint* c, int axis, ConfigurableJointMotion m, float lo, float hi) {
  if (m == ConfigurableJointMotion::Locked) {
    c->setLimit(axis, 0, 0);
  } else if (m == ConfigurableJointMotion::Limited) {
    // Sorted because Bullet reads a low limit above the high one as a free axis, which is what the
    // last branch uses.
    c->setLimit(axis, std::min(lo, hi), std::max(lo, hi));
  } else {
    c->setLimit(axis, 1, -1);
  }
}

void SetDrive(btGeneric6DofSpring2Constraint* c, int axis, const JointDrive& d, float target, float targetSpeed,
              bool free) {
  bool spring = free && d.positionSpring > 0;
  // Damping belongs to Bullet's spring, so a drive with only a damper needs the spring enabled
  // too. A locked axis gets neither spring nor motor.
  c->enableSpring(axis, spring || (free && d.positionDamper > 0));
  // Passing true lets Bullet lower a value too stiff to stay stable at the step size.
  c->setStiffness(axis, std::max(d.positionSpring, 0.0f), true);
  c->setDamping(axis, std::max(d.positionDamper, 0.0f), true);
  c->setEquilibriumPoint(axis, target);
  bool motor = free && targetSpeed != 0 && d.positionDamper > 0;
  c->enableMotor(axis, motor);
  if (motor) {
    c->setTargetVelocity(axis, targetSpeed);
    // The motor force grows with the target speed: damper 10 and speed -2 give 20, or 15 when
    // maximumForce is 15. The spring above is not capped by maximumForce.
    float force = d.positionDamper * std::fabs(targetSpeed);
    c->setMaxMotorForce(axis, std::isfinite(d.maximumForce) ? std::min(force, d.maximumForce) : force);
  }
}

}  // namespace

btTypedConstraint* ConfigurableJoint::BuildConstraint(Rigidbody& a, Rigidbody* b, Vec3 anchorA, Vec3 anchorB) {
  btMatrix3x3 basis = JointBasis(axis, secondaryAxis);
  btQuaternion q;
  basis.getRotation(q);
  jointFrame_ = FromBt(q);
  btTransform frameOther, frameOwn;
  JointFrames(a, b, anchorA, anchorB, basis, frameOther, frameOwn);
  // The connected body goes first and this body second, which is why Joint reads the BodyB
  // feedback for its own body.
  auto* c = new btGeneric6DofSpring2Constraint(b ? *BulletBody(b) : FixedBody(), *BulletBody(a), frameOther, frameOwn,
                                               RO_XYZ);
  constraint_ = c;
  // The new constraint holds no settings yet, so the comparison must not skip them even if the
  // fields are unchanged. constraint_ is set first because UpdateConstraint returns at once when
  // it is null.
  appliedValid_ = false;
  UpdateConstraint();
  return c;
}

// Holds the fields UpdateConstraint reads. A new one needs its words both here and in
// kSettingsWords, or its changes go unnoticed. The axis vectors are absent because only
// BuildConstraint uses them, so changing them takes a rebuild.
ConfigurableJoint::Settings ConfigurableJoint::CurrentSettings() const {
  Settings s;
  std::uint32_t* w = s.data();
  auto word = [&w](float f) { *w++ = std::bit_cast<std::uint32_t>(f); };
  auto vec = [&word](Vec3 v) {
    word(v.x);
    word(v.y);
    word(v.z);
  };
  auto drive = [&word](const JointDrive& d) {
    word(d.positionSpring);
    word(d.positionDamper);
    word(d.maximumForce);
  };
  auto motion = [&w](ConfigurableJointMotion m) { *w++ = std::uint32_t(m); };
  motion(xMotion);
  motion(yMotion);
  motion(zMotion);
  motion(angularXMotion);
  motion(angularYMotion);
  motion(angularZMotion);
  word(linearLimit.limit);
  word(lowAngularXLimit.limit);
  word(highAngularXLimit.limit);
  word(angularYLimit.limit);
  word(angularZLimit.limit);
  vec(targetPosition);
  vec(targetVelocity);
  drive(xDrive);
  drive(yDrive);
  drive(zDrive);
  word(targetRotation.x);
  word(targetRotation.y);
  word(targetRotation.z);
  word(targetRotation.w);
  vec(targetAngularVelocity);
  *w++ = std::uint32_t(rotationDriveMode);
  drive(angularXDrive);
  drive(angularYZDrive);
  drive(slerpDrive);
  assert(w == s.data() + s.size());
  return s;
}

void ConfigurableJoint::UpdateConstraint() {
  auto* c = static_cast<btGeneric6DofSpring2Constraint*>(constraint_);
  if (!c) return;
  // Settings are read every step; the constraint is only touched when they
  // change (given the same values again, it would hold the same).
  const Settings now = CurrentSettings();
  // recomputeEveryStep turns the shortcut off and writes the settings on each call.
  if (appliedValid_ && now == applied_ && !WorldImpl::recomputeEveryStep) return;
  applied_ = now;
  appliedValid_ = true;
  // The sign of a limit is ignored: -2 and 2 both allow -2 to 2.
  float l = std::fabs(linearLimit.limit);
  SetLimit(c, 0, xMotion, -l, l);
  SetLimit(c, 1, yMotion, -l, l);
  SetLimit(c, 2, zMotion, -l, l);
  const float r = engine::kDeg2Rad;
  // The constraint measures the own joint frame relative to the connected one.
  SetLimit(c, 3, angularXMotion, lowAngularXLimit.limit * r, highAngularXLimit.limit * r);
  SetLimit(c, 4, angularYMotion, -std::fabs(angularYLimit.limit) * r, std::fabs(angularYLimit.limit) * r);
  SetLimit(c, 5, angularZMotion, -std::fabs(angularZLimit.limit) * r, std::fabs(angularZLimit.limit) * r);
  // Limited axes are driven too; only Locked ones are not.
  auto freeL = [](ConfigurableJointMotion m) { return m != ConfigurableJointMotion::Locked; };
  SetDrive(c, 0, xDrive, targetPosition.x, targetVelocity.x, freeL(xMotion));
  SetDrive(c, 1, yDrive, targetPosition.y, targetVelocity.y, freeL(yMotion));
  SetDrive(c, 2, zDrive, targetPosition.z, targetVelocity.z, freeL(zMotion));
  // Target: the own joint frame turned by targetRotation from its pose when built.
  btMatrix3x3 target(ToBt(targetRotation.Normalized()));
  // The target is split into angles in the same order as the constraint's own, so each can serve
  // as the equilibrium point of its axis.
  btVector3 angles = EulerXYZ(target);
  // Slerp mode still drives three separate axes; it just gives them all the same drive.
  bool slerp = rotationDriveMode == RotationDriveMode::Slerp;
  const JointDrive& dx = slerp ? slerpDrive : angularXDrive;
  const JointDrive& dyz = slerp ? slerpDrive : angularYZDrive;
  SetDrive(c, 3, dx, angles.x(), targetAngularVelocity.x, freeL(angularXMotion));
  SetDrive(c, 4, dyz, angles.y(), targetAngularVelocity.y, freeL(angularYMotion));
  SetDrive(c, 5, dyz, angles.z(), targetAngularVelocity.z, freeL(angularZMotion));
}

Quat ConfigurableJoint::currentRotation() const {
  auto* c = static_cast<btGeneric6DofSpring2Constraint*>(constraint_);
  if (!c) return {};
  // Brings the constraint's world frames up to date with the bodies before they are read.
  c->calculateTransforms();
  // The transpose of a rotation is its inverse, so this is the own frame seen from the connected
  // one: 50° against 30° about the same axis gives 20°.
  btMatrix3x3 rel = c->getCalculatedTransformA().getBasis().transpose() * c->getCalculatedTransformB().getBasis();
  btQuaternion q;
  rel.getRotation(q);
  return FromBt(q).Normalized();
}

RG_COMPONENT(ConfigurableJoint)

}  // namespace physics
