/*
 * Pushes a body on each physics step while the manager reports isDragOnScreen. The strength
 * alternates through two methods that schedule each other: ResetFloat sets the low value and books
 * AgainFloat, which sets the high one and books ResetFloat.
 */
#include "props/FloatRigidBodyForword.h"

#include "game/GameManager.h"
#include "platform/engine/Object.h"
#include "platform/physics/Rigidbody.h"
#include "props/FieldBody.h"
#include "props/FloatRigidbody.h"

RG_COMPONENT(FloatRigidBodyForword)

void FloatRigidBodyForword::Describe(engine::TypeBuilder<FloatRigidBodyForword>& t) {
  t.Field("floatStrength", &FloatRigidBodyForword::floatStrength)
      .Field("isFloat", &FloatRigidBodyForword::isFloat)
      .Field("Manager", &FloatRigidBodyForword::Manager)
      .Operation("ResetFloat", &FloatRigidBodyForword::ResetFloat)
      .Operation("AgainFloat", &FloatRigidBodyForword::AgainFloat);
}

void FloatRigidBodyForword::Start() {
  rb_.Reset(props::FieldBody(*this, "FloatRigidBodyForword"));
  // The shared instance only fills an empty reference.
  if (!Manager) Manager = GameManager::Instance;
  // Starts the cycle; without isFloat the strength stays as configured.
  if (isFloat) Invoke("ResetFloat", FloatRigidbody::kStartSeconds);
}

void FloatRigidBodyForword::FixedUpdate() {
  GameManager* manager = Manager.get();
  physics::Rigidbody* b = rb_.get();
  if (!manager || !manager->isDragOnScreen || !b) return;
  // Vec3::Forward() is a fixed axis, so the push does not turn with the object.
  b->AddForce(-engine::Vec3::Forward() * floatStrength);
}

void FloatRigidBodyForword::ResetFloat() {
  floatStrength = kLowStrength;
  Invoke("AgainFloat", FloatRigidbody::kLowSeconds);
}

void FloatRigidBodyForword::AgainFloat() {
  floatStrength = kHighStrength;
  Invoke("ResetFloat", FloatRigidbody::kHighSeconds);
}

physics::Rigidbody* FloatRigidBodyForword::body() const { return rb_.get(); }
