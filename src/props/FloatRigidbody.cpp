/*
 * Pushes a body up with floatStrength each physics step, while ResetFloat and AgainFloat take
 * turns changing that one value. Start schedules the first ResetFloat, and from then on each of
 * the two schedules the other, so the cycle runs without a timer in FixedUpdate.
 */
#include "props/FloatRigidbody.h"

#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/physics/Rigidbody.h"
#include "props/FieldBody.h"
#include "ragdoll/DragHandler.h"

RG_COMPONENT(FloatRigidbody)

void FloatRigidbody::Describe(engine::TypeBuilder<FloatRigidbody>& t) {
  t.Field("floatStrength", &FloatRigidbody::floatStrength)
      .Field("floatStrengthDown", &FloatRigidbody::floatStrengthDown)
      .Field("floatStrengthUp", &FloatRigidbody::floatStrengthUp)
      .Field("isFloat", &FloatRigidbody::isFloat)
      .Field("_handler", &FloatRigidbody::_handler)
      .Operation("ResetFloat", &FloatRigidbody::ResetFloat)
      .Operation("AgainFloat", &FloatRigidbody::AgainFloat);
}

void FloatRigidbody::Start() {
  rb_.Reset(props::FieldBody(*this, "FloatRigidbody"));
  // With isFloat the changes fall at 5 s (down), 5.8 s (up), 8.8 s (down), 9.6 s (up) and so on.
  if (isFloat) Invoke("ResetFloat", kStartSeconds);
}

void FloatRigidbody::FixedUpdate() {
  if (physics::Rigidbody* b = rb_.get()) b->AddForce(engine::Vec3::Up() * floatStrength);
}

void FloatRigidbody::ResetFloat() {
  // Overwrites the starting strength, which the cycle does not return to.
  floatStrength = floatStrengthDown;
  if (DragHandler* h = _handler.get())
    if (!h->changeWeigthOnStart) h->changeWeigthOnStart = true;
  Invoke("AgainFloat", kLowSeconds);
}

void FloatRigidbody::AgainFloat() {
  floatStrength = floatStrengthUp;
  Invoke("ResetFloat", kHighSeconds);
}

physics::Rigidbody* FloatRigidbody::body() const { return rb_.get(); }
