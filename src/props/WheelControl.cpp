/*
 * Copies the physical wheel's rotation to the visible model each frame; Start must find the
 * collider first, or Update does nothing.
 */
#include "props/WheelControl.h"

#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/physics/WheelCollider.h"

RG_COMPONENT(WheelControl)

void WheelControl::Describe(engine::TypeBuilder<WheelControl>& t) {
  t.Field("wheelModel", &WheelControl::wheelModel)
      .Field("WheelCollider", &WheelControl::WheelCollider)
      .Field("steerable", &WheelControl::steerable)
      .Field("motorized", &WheelControl::motorized);
}

void WheelControl::Start() {
  // Overwrites whatever collider the field held before, even with null when the object has none.
  WheelCollider.Reset(object().GetComponent<physics::WheelCollider>());
  if (!WheelCollider) engine::Log::Warning("WheelControl on " + object().name() + ": no wheel collider on the wheel");
}

void WheelControl::Update() {
  physics::WheelCollider* wheel = WheelCollider.get();
  if (!wheel) return;
  // Fills both members before the model is checked, so position() and rotation() stay current
  // without a model.
  wheel->GetWorldPose(position_, rotation_);
  // Only the rotation: the model's position follows the car through the hierarchy.
  if (engine::Object* model = wheelModel.get()) model->SetRotation(rotation_);
}
