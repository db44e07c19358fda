#pragma once
// The splash screen's drag demo: after a pause a hand sprite appears, switches to
// its pressed image, and then a character's body is pulled along a path by an
// elastic line, as if a finger dragged it. There is no input: a guide point
// travels from the body toward a goal, a kinematic dragger follows the guide
// point, and a spring joint between the dragger and the body pulls the body.
// The drag ends 2 s after the guide point has reached the goal.
#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"
#include "platform/render/Sprite.h"

namespace physics {
class Rigidbody;
class SpringJoint;
}  // namespace physics
namespace render {
class Camera;
class LineRenderer;
class SpriteRenderer;
}  // namespace render

class DragInSplash : public engine::Component {
 public:
  float maxDistance = 100;                        // not read
  float spring = 50;                              // spring strength of the joint
  float damper = 5;                               // damping of the joint
  float drag = 10;                                // linear drag of the body from the first demo drag on
  float angularDrag = 5;                          // angular drag of the body from the first demo drag on
  float distance = 0.2f;                          // the joint's maximum distance (slack)
  bool attachToCenterOfMass = false;              // not read
  engine::Ref<render::Camera> mainCamera;         // not read
  engine::Ref<physics::SpringJoint> springJoint;  // the dragger's joint; created on the first frame
  engine::Ref<physics::Rigidbody> ConnectedBody;  // the body that is pulled
  engine::Ref<engine::Object> transformPoint;     // the guide point the dragger follows
  engine::Ref<engine::Object> nextPos;            // the goal of the guide point
  float speed = 0;                                // blend rate of the guide point toward the goal, per second
  engine::Ref<render::SpriteRenderer> spRender;   // the hand sprite
  render::SpriteRef HandPress;                    // the pressed hand image
  bool isDrag = false;                            // the demo drag is running
  // The script's pauses: the hand shows handDelay s after the first frame, is
  // pressed pressDelay s later and the drag starts dragDelay s after that. A
  // splash screen that leaves sooner sets shorter pauses, so the demo is seen.
  float handDelay = 4;
  float pressDelay = 1;
  float dragDelay = 0.5f;

  static void Describe(engine::TypeBuilder<DragInSplash>& t);

  // The line, the dragger, and the script's first step.
  void Start() override;
  // Dragger and guide point, attach, drag step.
  void Update() override;
  // Guide point motion, the end of the drag, the line.
  void FixedUpdate() override;

  // --- The script's steps (delayed calls). ---
  void HandActive();
  void handPress();
  void StartDrag();

  float timer() const { return timer_; }
  engine::Object* dragger() const;

 private:
  void CreateDragger();
  engine::Ref<render::LineRenderer> lineRenderer_;
  float timer_ = 0;
};
