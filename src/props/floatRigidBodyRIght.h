#pragma once
// The treadmill's belt push: once its treadmill has been triggered by a puppet
// bone, pushes its rigid body along world +x with a constant force every
// physics step, for good.
#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"

class Treadmill;
namespace physics {
class Rigidbody;
}

class floatRigidBodyRIght : public engine::Component {
 public:
  // Constant force, in newtons.
  float floatStrength = 500;
  // The treadmill whose isFloat starts the push.
  engine::Ref<Treadmill> tdmill;

  static void Describe(engine::TypeBuilder<floatRigidBodyRIght>& t);

  // Takes the body.
  void Start() override;
  // The push: +x × floatStrength, while the treadmill's isFloat is set.
  void FixedUpdate() override;

  physics::Rigidbody* body() const;

 private:
  engine::Ref<physics::Rigidbody> rb_;
};
