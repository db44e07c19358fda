#pragma once
// A stream toward the back of the stage: pushes its rigid body along world −z
// every physics step once the player has released the finger for the first time
// in this scene. With `isFloat` the strength runs a cycle on its own clock from
// the first frame, whether or not it already pushes: the starting strength for
// 5 s, then 150 for 0.8 s and 350 for 3 s, repeated.
#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"

class GameManager;
namespace physics {
class Rigidbody;
}

class FloatRigidBodyForword : public engine::Component {
 public:
  // Current force, in newtons.
  float floatStrength = 500;
  // Run the strength cycle.
  bool isFloat = false;
  // The scene's mission controller; pushing waits for its isDragOnScreen. When
  // the stage leaves it empty, the published controller is taken on the first frame.
  engine::Ref<GameManager> Manager;

  static void Describe(engine::TypeBuilder<FloatRigidBodyForword>& t);

  // Takes the body and the controller; with isFloat, schedules the first dip.
  void Start() override;
  // The push: −z × floatStrength, after the first release.
  void FixedUpdate() override;

  // The low phase: 150, then AgainFloat after 0.8 s.
  void ResetFloat();
  // The high phase: 350, then ResetFloat after 3 s.
  void AgainFloat();

  physics::Rigidbody* body() const;

  static constexpr float kLowStrength = 150;
  static constexpr float kHighStrength = 350;

 private:
  engine::Ref<physics::Rigidbody> rb_;
};
