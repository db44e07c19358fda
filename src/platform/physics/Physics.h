#pragma once
// Scene queries and world settings of the running engine's physics world.
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/physics/Layers.h"
#include "platform/physics/RaycastHit.h"

namespace physics {

class Collider;

// Whether a query sees trigger volumes.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

class Physics {
 public:
  // Whether queries with UseGlobal see triggers (true by default).
  static bool queriesHitTriggers;

  // The world's gravity (default (0, -9.81, 0)).
  static engine::Vec3 gravity();
  static void SetGravity(engine::Vec3 g);

  // The nearest hit along `ray` within `maxDistance`, on the layers of `layerMask`;
  // nothing when the ray hits no collider there.
  static std::optional<RaycastHit> Raycast(const engine::Ray& ray, float maxDistance = engine::kInfinity,
                                           int layerMask = Layers::kDefaultRaycastLayers,
                                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // The same, filling `hit`; returns whether anything was hit.
  static bool Raycast(const engine::Ray& ray, RaycastHit& hit, float maxDistance = engine::kInfinity,
                      int layerMask = Layers::kDefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

  // Makes the two bodies pass through each other (or collide again). Kept until
  // either body is disabled or destroyed; survives shape and mass changes.
  static void IgnoreCollision(Rigidbody* a, Rigidbody* b, bool ignore = true);
  // IgnoreCollision(a, b) for each pair in turn that is not ignored already
  // (pairs already ignored are left untouched). The world is brought up to date
  // once, before the first pair it tells: nothing the pairs do changes what that
  // would bring, so the result is that of one call per pair.
  static void IgnoreCollisions(std::span<const std::pair<Rigidbody*, Rigidbody*>> pairs);
  // True when the pair was told to ignore each other.
  static bool GetIgnoreCollision(const Rigidbody* a, const Rigidbody* b);

  // Every enabled collider whose surface touches or overlaps the sphere, on the
  // layers of `layerMask`. Order: the colliders' creation order (the order in
  // which they were first enabled), so the same scene gives the same list.
  static std::vector<Collider*> OverlapSphere(engine::Vec3 centre, float radius, int layerMask = Layers::kAllLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
};

}  // namespace physics
