#pragma once
// What the spring-joint draggers share: at a touch start a ray from the camera
// finds a rigid body; an invisible kinematic body (the dragger) is put at the hit
// point and a spring joint ties the hit body to it. While the finger stays down
// the dragger follows the finger on a plane at the hit's distance from the
// camera, and the spring pulls the body after it; a two-point line shows the
// connection. On release the joint lets go. The members decide what the ray may
// hit, which bodies they grab and what they do when a grab starts and ends.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"

namespace physics {
class Rigidbody;
class SpringJoint;
}  // namespace physics
namespace render {
class Camera;
class LineRenderer;
}  // namespace render

class GameManager;

class SpringJointDragger : public engine::Component {
 public:
  float maxDistance = 100;                        // reach of the grab ray
  float spring = 50;                              // spring strength of the joint
  float damper = 5;                               // damping of the joint
  float drag = 10;                                // linear drag of the grabbed body while held
  float angularDrag = 5;                          // angular drag of the grabbed body while held
  float distance = 0.2f;                          // the joint's maximum distance: slack before the spring acts
  bool attachToCenterOfMass = false;              // anchor at the body's centre of mass instead of the grab point
  engine::Ref<render::Camera> mainCamera;         // casts the rays; filled on the first frame
  engine::Ref<physics::SpringJoint> springJoint;  // the dragger's joint; created at the first grab
  engine::Ref<engine::Object> ConnectedBody;      // the grabbed object while held

  static void Describe(engine::TypeBuilder<SpringJointDragger>& t);

  // --- Hooks. ---
  // Takes the own line renderer and the camera.
  void Start() override;
  // The grab test in the frame the primary touch goes down.
  void Update() override;
  // The connection line.
  void FixedUpdate() override;

  // --- Operations. ---
  // Lets go of the held body at once, without the member's release actions
  // (its drag values come back); nothing when nothing is held.
  void LetGo();
  // The dragger's object, once created.
  engine::Object* dragger() const;

 protected:
  // Layers the grab ray may hit.
  virtual int RayMask() const = 0;
  // Whether an object on `layer` may be grabbed.
  virtual bool Accepts(int layer) const = 0;
  // The member's start and release actions.
  virtual void OnGrabStart() {}
  virtual void OnGrabRelease() {}
  // Called once the ray has hit a non-kinematic body, before the layer filter.
  virtual void OnRayHitBody() {}
  // Name of the dragger object.
  virtual const char* DraggerName() const { return "Rigidbody dragger"; }
  // The first-drag notice to `manager` (the scene's GameManager, or none).
  static void FirstDragNotice(GameManager* manager);

  engine::Ref<render::LineRenderer> lineRenderer_;

 private:
  void Grab();
  engine::Routine DragObject(float hitDistance);
  void Restore();
  void Disconnect();

  engine::Ref<physics::Rigidbody> held_;
  float savedDrag_ = 0, savedAngularDrag_ = 0;
};
