#pragma once
// A spring between the two anchors that acts only while their distance is outside
// minDistance..maxDistance (plus `tolerance`): it pulls back toward the band with
// stiffness `spring` and damps the relative speed along the line with `damper`.
// Integrated implicitly, so stiff springs on light bodies stay stable.
#include "platform/engine/ComponentType.h"
#include "platform/physics/Joint.h"

namespace physics {

class SpringJoint : public Joint {
 public:
  float spring = 10;         // newtons per metre outside the band
  float damper = 0.2f;       // newtons per metre per second along the line
  float minDistance = 0;     // lower end of the slack band, metres
  float maxDistance = 0;     // upper end of the slack band, metres
  float tolerance = 0.025f;  // extra slack at both ends of the band

  static void Describe(engine::TypeBuilder<SpringJoint>& t);

  // --- Operations. ---
  // Current distance between the two anchors in world space.
  float currentDistance() const;

  // --- Used by the world. ---
  btTypedConstraint* BuildConstraint(Rigidbody& a, Rigidbody* b, engine::Vec3 anchorA, engine::Vec3 anchorB) override;
  bool isSoft() const override { return true; }
  void ApplySoft(float dt) override;
};

}  // namespace physics
