#pragma once
// One wheel of a car: marks whether the wheel steers and is driven (CarControl
// reads both), and every frame turns the visible wheel model with the physical
// wheel collider.
#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Math.h"

namespace physics {
class WheelCollider;
}

class WheelControl : public engine::Component {
 public:
  engine::Ref<engine::Object> wheelModel;             // the visible wheel; may be empty
  engine::Ref<physics::WheelCollider> WheelCollider;  // the physical wheel; the own one, taken on the first frame
  bool steerable = false;                             // this wheel steers
  bool motorized = false;                             // this wheel is driven

  static void Describe(engine::TypeBuilder<WheelControl>& t);

  // --- Hooks. ---
  // Takes the wheel collider on its own object.
  void Start() override;
  // Reads the wheel's world pose and gives the model its rotation.
  void Update() override;

  // --- Operations. ---
  // The world pose read in the last frame.
  engine::Vec3 position() const { return position_; }
  engine::Quat rotation() const { return rotation_; }

 private:
  engine::Vec3 position_;
  engine::Quat rotation_;
};
