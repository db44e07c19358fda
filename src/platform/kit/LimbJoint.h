#pragma once
// One limb of an active-ragdoll character: drives the limb's configurable joint
// toward its pose with a strength, and (for the root limb) holds its position
// with a position strength. A limb marked limp acts as if both were zero.
#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"

namespace physics {
class ConfigurableJoint;
class Rigidbody;
}  // namespace physics

namespace kit {

class LimbJoint : public engine::Component {
 public:
  float strength = 1;                             // multiplier on `spring` for the joint's angular drives
  float positionStrength = 1;                     // multiplier on `positionSpring` for its linear drives
  bool isLimp = false;                            // limp: drives off, whatever the strengths
  float spring = 1000;                            // angular drive spring at strength 1
  float damper = 40;                              // angular drive damper at strength 1
  float positionSpring = 2000;                    // linear drive spring at position strength 1
  float positionDamper = 100;                     // linear drive damper at position strength 1
  engine::Ref<physics::ConfigurableJoint> joint;  // the limb's joint; found on the object when empty

  static void Describe(engine::TypeBuilder<LimbJoint>& t);

  // --- Hooks. ---
  // Finds the joint and applies the current strengths.
  void Awake() override;
  // Re-applies the drives when a field was changed directly.
  void FixedUpdate() override;

  // --- Operations. ---
  // Sets the strength (clamped to >= 0) and applies it at once.
  void SetStrength(float value);
  // Sets the position strength (clamped to >= 0) and applies it at once.
  void SetPositionStrength(float value);
  // Marks the limb limp (or not) and applies it at once.
  void MarkLimp(bool limp);
  // The angular drive strength in effect: 0 while limp.
  float effectiveStrength() const { return isLimp ? 0 : strength; }
  // The position drive strength in effect: 0 while limp.
  float effectivePositionStrength() const { return isLimp ? 0 : positionStrength; }
  // The limb's rigid body (null when it has none).
  physics::Rigidbody* body() const;

 private:
  void Apply();
  float appliedStrength_ = -1, appliedPosition_ = -1;
};

}  // namespace kit
