/*
 * Moves its own object toward a target in physics steps while the target is outside a rectangle
 * around it, carrying the smoothing velocity from step to step in velocity_.
 */
#include "game/OrthographicCameraFollower.h"

#include <cmath>

#include "platform/engine/Object.h"
#include "platform/engine/Time.h"

RG_COMPONENT(OrthographicCameraFollower)

void OrthographicCameraFollower::Describe(engine::TypeBuilder<OrthographicCameraFollower>& t) {
  t.Field("target", &OrthographicCameraFollower::target)
      .Field("followSpeed", &OrthographicCameraFollower::followSpeed)
      .Field("followOffsetX", &OrthographicCameraFollower::followOffsetX)
      .Field("followOffsetY", &OrthographicCameraFollower::followOffsetY)
      .Field("offset", &OrthographicCameraFollower::offset)
      .Field("smoothTime", &OrthographicCameraFollower::smoothTime);
}

void OrthographicCameraFollower::FixedUpdate() {
  engine::Object* t = target.get();
  if (!t) return;
  const engine::Vec3 own = object().position();
  const engine::Vec3 goal = t->position();
  // Both axes must be inside to stand still, and a distance equal to the offset counts as inside.
  // With offsets of 5, a target 6 away in x and 1 in y starts a glide in both axes.
  if (std::fabs(goal.x - own.x) <= followOffsetX && std::fabs(goal.y - own.y) <= followOffsetY) return;
  object().SetPosition(
      engine::SmoothDamp(own, {goal.x, goal.y, own.z}, velocity_, smoothTime, engine::Time::deltaTime()));
}
