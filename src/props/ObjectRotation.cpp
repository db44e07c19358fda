/*
 * Turns the object a little each frame about the chosen local axes, starting from the identity
 * rotation set on enable.
 */
#include "props/ObjectRotation.h"

#include "platform/engine/Object.h"
#include "platform/engine/Time.h"

RG_COMPONENT(ObjectRotation)

void ObjectRotation::Describe(engine::TypeBuilder<ObjectRotation>& t) {
  t.Field("speed", &ObjectRotation::speed)
      .Field("x", &ObjectRotation::x)
      .Field("y", &ObjectRotation::y)
      .Field("z", &ObjectRotation::z);
}

void ObjectRotation::OnEnable() { object().SetRotation(engine::Quat::Identity()); }

void ObjectRotation::Update() {
  // Scaled by frame time, so 90 degrees per second over 0.02 s turns 1.8 degrees. Each chosen axis
  // gets the full angle.
  const float degrees = speed * engine::Time::deltaTime();
  if (x) object().Rotate(engine::Vec3::Right(), degrees, engine::Space::Self);
  if (y) object().Rotate(engine::Vec3::Up(), degrees, engine::Space::Self);
  if (z) object().Rotate(engine::Vec3::Forward(), degrees, engine::Space::Self);
}
