/*
 * Pulls a prop toward a held pointer as if by a spring. Update runs the input side: it projects
 * the pointer into the world, asks the picker for a prop on press and records whether the button
 * is held. FixedUpdate runs the physics side from those stored values and the picker's result
 * fields, so the two steps share state and never call each other. Release makes the picker's
 * distance huge, which stops the pull until a new pick succeeds.
 */
#include "ragdoll/DragHandlerObject.h"

#include "platform/engine/Object.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Screen.h"
#include "ragdoll/GetCloseObject.h"

RG_COMPONENT(DragHandlerObject)

using engine::Vec2;
using engine::Vec3;

void DragHandlerObject::Describe(engine::TypeBuilder<DragHandlerObject>& t) {
  t.Field("lineRenderer", &DragHandlerObject::lineRenderer)
      .Field("connectedBodyDampFactor", &DragHandlerObject::connectedBodyDampFactor)
      .Field("mainCam", &DragHandlerObject::mainCam)
      .Field("cameraDistanceFromCharacter", &DragHandlerObject::cameraDistanceFromCharacter)
      .Field("distanceAllowedForLine", &DragHandlerObject::distanceAllowedForLine)
      .Field("FingerPointer", &DragHandlerObject::FingerPointer)
      .Field("springForce", &DragHandlerObject::springForce)
      .Field("startDragPos", &DragHandlerObject::startDragPos)
      .Field("_getCloseJoint", &DragHandlerObject::_getCloseJoint);
}

void DragHandlerObject::Awake() {
  // The line and the marker stay hidden until the first pulling step shows them.
  if (render::LineRenderer* line = lineRenderer.get()) {
    line->startWidth = 0.1f;
    line->endWidth = 0.1f;
    line->enabled = false;
  }
  if (engine::Object* marker = FingerPointer.get()) marker->SetActive(false);
  // A camera assigned beforehand wins; otherwise one on this object is used, then the main camera.
  if (!mainCam) {
    render::Camera* cam = object().GetComponent<render::Camera>();
    mainCam.Reset(cam ? cam : render::Camera::main());
  }
}

void DragHandlerObject::Update() {
  const Vec2 pointer = input::Input::mousePosition();
  render::Camera* cam = mainCam.get();
  // Without a camera this returns the last stored point, so the pull target stays where it was.
  auto toWorld = [&](Vec2 p) {
    return cam ? cam->ScreenToWorldPoint({p.x, p.y, cameraDistanceFromCharacter}) : currentMousePositionGlobal_;
  };
  currentMousePositionGlobal_ = toWorld(pointer);
  GetCloseObject* picker = _getCloseJoint.get();
  if (input::Input::GetMouseButtonDown(0)) {
    startMousePosition_ = pointer;
    startDragPos = toWorld(pointer);
    // With a screen height of 1000, a press at y = 100 picks nothing and one at y = 101 does.
    if (pointer.y > kBottomBand * float(render::Screen::height()) && picker) picker->GetNearByJoint(startDragPos);
  }
  // True whenever the button is held, even if no prop was picked; FixedUpdate checks the pick
  // itself.
  isObjectPicked_ = input::Input::GetMouseButton(0);
  if (input::Input::GetMouseButtonUp(0)) {
    // A later hold without a new pick must not pull.
    if (picker) picker->closestDistance = 3.4028235e38f;
    if (render::LineRenderer* line = lineRenderer.get()) line->enabled = false;
    if (engine::Object* marker = FingerPointer.get()) marker->SetActive(false);
    force_Applied_ = 0;
  }
  // The marker is placed in screen pixels, not at the projected world point.
  if (engine::Object* marker = FingerPointer.get())
    if (marker->activeInHierarchy()) marker->SetPosition({pointer.x, pointer.y, 0});
}

void DragHandlerObject::FixedUpdate() {
  GetCloseObject* picker = _getCloseJoint.get();
  if (!isObjectPicked_ || !picker) return;
  physics::Collider* picked = picker->nearbyJointCollider.get();
  // This distance was measured at the pick and is not updated, so a prop that later lags further
  // behind the pointer is still pulled. An empty pick leaves infinity here and fails the test.
  if (!picked || !(picker->closestDistance < distanceAllowedForLine)) return;
  const Vec3 j = picked->object().position();
  const Vec3 d = currentMousePositionGlobal_ - j;
  const float length = d.Length();
  // Guards the division when the prop sits on the pointer; the spring term is then zero and only
  // the damping remains.
  const Vec3 dir = length > 0.00001f ? d / length : Vec3{};
  const float f = length * springForce;
  force_Applied_ = f;
  physics::Rigidbody* body = picker->nearbyjointRigidbody.get();
  if (!body) return;
  const Vec3 v = body->velocity() * connectedBodyDampFactor;
  if (render::LineRenderer* line = lineRenderer.get()) {
    if (!line->enabled) {
      line->enabled = true;
      if (engine::Object* marker = FingerPointer.get()) marker->SetActive(true);
    }
    // Both end points need a slot before they are written.
    if (line->positionCount() < 2) line->SetPositionCount(2);
    line->SetPosition(0, j);
    line->SetPosition(1, currentMousePositionGlobal_);
  }
  // Example: 2 units of stretch at springForce 100 give f = 200; for a prop at rest and a 0.02 s
  // step, the scale is 0.02 * 1000 = 20 and the applied force is 4000.
  body->AddForce((dir * f - v) * engine::Time::fixedDeltaTime() * 1000.0f, physics::ForceMode::Force);
}
