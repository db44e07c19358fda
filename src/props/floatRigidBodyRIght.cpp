/*
 * Pushes a body sideways from the moment a Treadmill raises isFloat. Start resolves the body once,
 * and FixedUpdate polls the flag, so the treadmill needs no knowledge of what it moves.
 */
#include "props/floatRigidBodyRIght.h"

#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/physics/Rigidbody.h"
#include "props/FieldBody.h"
#include "props/Treadmill.h"

RG_COMPONENT(floatRigidBodyRIght)

void floatRigidBodyRIght::Describe(engine::TypeBuilder<floatRigidBodyRIght>& t) {
  t.Field("floatStrength", &floatRigidBodyRIght::floatStrength).Field("tdmill", &floatRigidBodyRIght::tdmill);
}

void floatRigidBodyRIght::Start() {
  rb_.Reset(props::FieldBody(*this, "floatRigidBodyRIght"));
  if (!tdmill) engine::Log::Warning("floatRigidBodyRIght on " + object().name() + ": no treadmill to wait for");
}

void floatRigidBodyRIght::FixedUpdate() {
  Treadmill* t = tdmill.get();
  physics::Rigidbody* b = rb_.get();
  if (!t || !t->isFloat || !b) return;
  // World axis, not the object's own: the default strength gives (500, 0, 0) however the body is
  // turned.
  b->AddForce(engine::Vec3::Right() * floatStrength);
}

physics::Rigidbody* floatRigidBodyRIght::body() const { return rb_.get(); }
