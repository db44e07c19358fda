#pragma once
// A stream to the left: pushes a rigid body along world −x with a constant
// force every physics step, once the player has released the finger for the
// first time in this scene.
#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"

class GameManager;
namespace physics {
class Rigidbody;
}

class FloatRigidBodyLeft : public engine::Component {
 public:
  // Pushing waits for its isDragOnScreen; when the stage leaves it empty, the
  // published controller is taken on the first frame.
  engine::Ref<GameManager> Manager;
  // The pushed body; when the stage leaves it empty, the body of this object.
  engine::Ref<physics::Rigidbody> rb;
  // Constant force, in newtons.
  float floatStrength = 3000;

  static void Describe(engine::TypeBuilder<FloatRigidBodyLeft>& t);

  // Fills the empty references.
  void Start() override;
  // The push: −x × floatStrength, after the first release.
  void FixedUpdate() override;
};
