#pragma once
// Lets a camera follow a target loosely: while the target stays within a dead
// zone of ±followOffsetX by ±followOffsetY around the camera, the camera does
// not move at all; once the target leaves it, the camera glides after it in x
// and y (critically damped, `smoothTime`) every physics step until the target
// is back inside. The camera's z never changes.
#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Math.h"

class OrthographicCameraFollower : public engine::Component {
 public:
  engine::Ref<engine::Object> target;  // what to follow
  float followSpeed = 5;               // kept for scene data; the glide is set by smoothTime
  float followOffsetX = 5;             // half-width of the dead zone
  float followOffsetY = 5;             // half-height of the dead zone
  engine::Vec3 offset;                 // kept for scene data; not used
  float smoothTime = 0.3f;             // seconds of the glide

  static void Describe(engine::TypeBuilder<OrthographicCameraFollower>& t);

  // --- Hooks. ---
  // Glides toward the target when it is outside the dead zone.
  void FixedUpdate() override;

  // --- Operations. ---
  // The glide's smoothing state.
  engine::Vec3 velocity() const { return velocity_; }

 private:
  engine::Vec3 velocity_;
};
