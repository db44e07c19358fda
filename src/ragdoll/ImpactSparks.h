#pragma once
// Hit sparks: a short spray of sparks where a puppet bone strikes a hard prop.
// Only hard impacts spark (fast enough to come near the killing speed), at most
// one spray per tenth of a second of game time so a body landing on many bones
// at once makes one spray, and none at low quality.
#include "platform/engine/Math.h"

namespace engine {
class Object;
class Scene;
}  // namespace engine

namespace ImpactSparks {

// Impacts slower than this share of the killing speed do not spark.
inline constexpr float kShareOfBreakSpeed = 0.7f;
// Nor slower than this, whatever the killing speed (m/s).
inline constexpr float kMinSpeed = 4.0f;
// Seconds of game time a spray lives before its object is removed.
inline constexpr float kLifeSeconds = 0.6f;

// True when an impact of `speed` against a hard prop, for a puppet killed at
// `breakSpeed`, is hard enough to spark.
bool IsHardImpact(float speed, float breakSpeed);
// Starts a spray at `point` in `scene` unless one started within the last tenth
// of a second or the quality is low; returns the spray's object or null.
engine::Object* Spawn(engine::Scene& scene, engine::Vec3 point);

}  // namespace ImpactSparks
