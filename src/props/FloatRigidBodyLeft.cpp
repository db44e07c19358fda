/*
 * Gives a rigid body a steady sideways push: Start fills whichever references the stage left
 * empty, then FixedUpdate reads both every step and adds the force only while the manager's
 * isDragOnScreen is set.
 */
#include "props/FloatRigidBodyLeft.h"

#include "game/GameManager.h"
#include "platform/engine/Object.h"
#include "platform/physics/Rigidbody.h"
#include "props/FieldBody.h"

RG_COMPONENT(FloatRigidBodyLeft)

void FloatRigidBodyLeft::Describe(engine::TypeBuilder<FloatRigidBodyLeft>& t) {
  t.Field("Manager", &FloatRigidBodyLeft::Manager)
      .Field("rb", &FloatRigidBodyLeft::rb)
      .Field("floatStrength", &FloatRigidBodyLeft::floatStrength);
}

void FloatRigidBodyLeft::Start() {
  if (!Manager) Manager = GameManager::Instance;
  if (!rb) rb.Reset(props::FieldBody(*this, "FloatRigidBodyLeft"));
}

void FloatRigidBodyLeft::FixedUpdate() {
  GameManager* manager = Manager.get();
  physics::Rigidbody* b = rb.get();
  // Checked anew each step, so a missing manager or body just means no push.
  if (!manager || !manager->isDragOnScreen || !b) return;
  b->AddForce(-engine::Vec3::Right() * floatStrength);
}
