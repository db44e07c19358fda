#pragma once
// A floating body: pushes its rigid body up every physics step. Without
// `isFloat` the push stays at its starting strength; with it the body is held
// by the starting strength for 5 s, then bobs in a 3.8 s rhythm: a short dip
// (`floatStrengthDown` for 0.8 s) and a longer lift (`floatStrengthUp` for 3 s).
#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"

class DragHandler;
namespace physics {
class Rigidbody;
}

class FloatRigidbody : public engine::Component {
 public:
  // Current upward force, in newtons.
  float floatStrength = 500;
  // Strength of the sinking phase of the cycle.
  float floatStrengthDown = 150;
  // Strength of the rising phase of the cycle.
  float floatStrengthUp = 350;
  // Run the bobbing cycle.
  bool isFloat = false;
  // Optional handler whose changeWeigthOnStart is raised when the cycle starts.
  engine::Ref<DragHandler> _handler;

  static void Describe(engine::TypeBuilder<FloatRigidbody>& t);

  // Takes the body (its object's, or the one its object moves with) and, with
  // isFloat, schedules the first dip.
  void Start() override;
  // The push: +y × floatStrength as a continuous force.
  void FixedUpdate() override;

  // The sinking phase: low strength, then AgainFloat after 0.8 s.
  void ResetFloat();
  // The rising phase: high strength, then ResetFloat after 3 s.
  void AgainFloat();

  // The pushed body (null before the first frame, or when the object has none).
  physics::Rigidbody* body() const;

  static constexpr float kStartSeconds = 5;
  static constexpr float kLowSeconds = 0.8f;
  static constexpr float kHighSeconds = 3;

 private:
  engine::Ref<physics::Rigidbody> rb_;
};
