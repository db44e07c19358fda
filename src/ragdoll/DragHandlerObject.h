#pragma once
// The finger drag of plain props: the touch-to-world mapping, elastic line,
// finger marker and spring-like pull of the puppet's finger drag, for props on
// the layer "HitObject" picked through GetCloseObject. No gameplay gate, no
// puppet weights, no death.
#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Math.h"

namespace render {
class LineRenderer;
class Camera;
}  // namespace render
class GetCloseObject;

class DragHandlerObject : public engine::Component {
 public:
  engine::Ref<render::LineRenderer> lineRenderer;  // the elastic line: prop, then finger
  float connectedBodyDampFactor = 1;               // factor on the prop's velocity, subtracted from the pull
  engine::Ref<render::Camera> mainCam;             // screen-to-world camera; filled at creation
  float cameraDistanceFromCharacter = 10;          // depth of the touch plane from the camera
  float distanceAllowedForLine = 5;                // the pick's distance must be below this to pull
  engine::Ref<engine::Object> FingerPointer;       // marker that follows the finger while pulling
  float springForce = 100;                         // pull per world unit of finger-to-prop distance
  engine::Vec3 startDragPos;                       // world point where the current touch began
  engine::Ref<GetCloseObject> _getCloseJoint;      // the prop picker

  static void Describe(engine::TypeBuilder<DragHandlerObject>& t);

  void Awake() override;
  // The input step: finger point, pick at touch start, held flag, release.
  void Update() override;
  // The pull step toward the finger point.
  void FixedUpdate() override;

  float forceApplied() const { return force_Applied_; }
  bool objectPicked() const { return isObjectPicked_; }

  // Touches starting at or below this fraction of the screen height pick nothing.
  static constexpr float kBottomBand = 0.1f;

 private:
  bool isObjectPicked_ = false;
  float force_Applied_ = 0;
  engine::Vec2 startMousePosition_;
  engine::Vec3 currentMousePositionGlobal_;
};
