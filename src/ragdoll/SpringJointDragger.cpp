/*
 * Update starts a grab on a touch, Grab casts the ray and ties the joint, and the DragObject
 * routine then moves the dragger frame by frame until the finger lifts. ConnectedBody, held_ and
 * the saved drag values carry the grab between these steps; the references are cleared at the
 * routine's end or by LetGo, which stops the routine. FixedUpdate reads ConnectedBody to draw the
 * line. The joint and its object are kept and reused by later grabs.
 */
#include "ragdoll/SpringJointDragger.h"

#include "game/GameManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SpringJoint.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"

void SpringJointDragger::Describe(engine::TypeBuilder<SpringJointDragger>& t) {
  t.Field("maxDistance", &SpringJointDragger::maxDistance)
      .Field("spring", &SpringJointDragger::spring)
      .Field("damper", &SpringJointDragger::damper)
      .Field("drag", &SpringJointDragger::drag)
      .Field("angularDrag", &SpringJointDragger::angularDrag)
      .Field("distance", &SpringJointDragger::distance)
      .Field("attachToCenterOfMass", &SpringJointDragger::attachToCenterOfMass)
      .Field("mainCamera", &SpringJointDragger::mainCamera)
      .Field("springJoint", &SpringJointDragger::springJoint)
      .Field("ConnectedBody", &SpringJointDragger::ConnectedBody)
      .Operation("LetGo", &SpringJointDragger::LetGo);
}

void SpringJointDragger::Start() {
  if (auto* line = object().GetComponent<render::LineRenderer>()) {
    lineRenderer_.Reset(line);
    line->startWidth = 0.1f;
    line->endWidth = 0.1f;
  }
  if (!mainCamera) {
    // A camera set in the scene data wins, then one on this object, then the main camera.
    render::Camera* cam = object().GetComponent<render::Camera>();
    mainCamera.Reset(cam ? cam : render::Camera::main());
  }
}

engine::Object* SpringJointDragger::dragger() const {
  physics::SpringJoint* j = springJoint.get();
  return j ? &j->object() : nullptr;
}

void SpringJointDragger::FirstDragNotice(GameManager* manager) {
  if (manager) manager->NotifyFirstDrag();
}

void SpringJointDragger::Update() {
  if (input::Input::GetMouseButtonDown(0) && !input::Input::pointerConsumedByUI()) Grab();
}

void SpringJointDragger::Grab() {
  render::Camera* cam = mainCamera.get();
  if (!cam) return;
  const engine::Ray ray = cam->ScreenPointToRay(input::Input::mousePosition());
  physics::RaycastHit hit;
  if (!physics::Physics::Raycast(ray, hit, maxDistance, RayMask())) return;
  physics::Rigidbody* body = hit.rigidbody;
  // A spring cannot pull a kinematic body, so such a hit ends the attempt before any hook runs.
  if (!body || body->isKinematic) return;
  OnRayHitBody();
  if (!hit.object || !Accepts(hit.object->layer())) return;
  // One grab at a time: a new touch while holding (a lost release) starts afresh.
  if (ConnectedBody) LetGo();

  if (!springJoint) {
    engine::Object* d = engine().CreateObject(DraggerName());
    auto* rb = d->AddComponent<physics::Rigidbody>();
    rb->isKinematic = true;
    rb->useGravity = false;
    springJoint.Reset(d->AddComponent<physics::SpringJoint>());
  }
  physics::SpringJoint* joint = springJoint.get();
  engine::Object& d = joint->object();
  d.SetPosition(hit.point);
  if (attachToCenterOfMass) {
    const engine::Vec3 p = body->position() + object().TransformDirection(body->centerOfMass());
    joint->anchor = d.InverseTransformPoint(p);
  } else {
    // The dragger already stands at the hit point, so its own origin is the grab point.
    joint->anchor = {};
  }
  joint->spring = spring;
  joint->damper = damper;
  joint->maxDistance = distance;
  joint->connectedBody.Reset(body);
  joint->autoConfigureConnectedAnchor = true;
  joint->SetEnabled(true);
  joint->Refresh();
  ConnectedBody.Reset(hit.object);
  held_.Reset(body);
  StartRoutine(DragObject(hit.distance), "DragObject");
}

engine::Routine SpringJointDragger::DragObject(float hitDistance) {
  OnGrabStart();
  // The body's own values are saved before they are overwritten, because Restore writes them back
  // on release.
  if (physics::Rigidbody* body = held_.get()) {
    savedDrag_ = body->drag;
    savedAngularDrag_ = body->angularDrag;
    body->drag = drag;
    body->angularDrag = angularDrag;
  }
  // The distance of the first hit is kept for the whole drag: a body touched 6 units away is led
  // to the point 6 units along the current ray through the finger.
  while (input::Input::GetMouseButton(0)) {
    render::Camera* cam = mainCamera.get();
    if (engine::Object* d = dragger(); d && cam)
      d->SetPosition(cam->ScreenPointToRay(input::Input::mousePosition()).GetPoint(hitDistance));
    co_await engine::NextFrame{};
  }
  physics::SpringJoint* joint = springJoint.get();
  // A body destroyed while held (or let go meanwhile) gets no release actions.
  if (joint && joint->connectedBody && held_) {
    OnGrabRelease();
    Restore();
  }
  // This also runs when the branch above was skipped, so no reference to the body stays behind.
  held_.Reset();
  Disconnect();
}

void SpringJointDragger::Restore() {
  if (physics::Rigidbody* body = held_.get()) {
    body->drag = savedDrag_;
    body->angularDrag = savedAngularDrag_;
  }
  held_.Reset();
}

void SpringJointDragger::LetGo() {
  // Either reference alone is enough to need the cleanup below.
  if (!ConnectedBody && !held_) return;
  // The routine has to stop first: left running, it would later carry out the release steps on
  // whatever body is held by then.
  StopRoutine("DragObject");
  Restore();
  Disconnect();
}

void SpringJointDragger::Disconnect() {
  if (physics::SpringJoint* joint = springJoint.get()) {
    joint->connectedBody.Reset();
    // A joint without a connected body would tie the dragger to the world.
    joint->SetEnabled(false);
  }
  ConnectedBody.Reset();
  if (render::LineRenderer* line = lineRenderer_.get()) line->SetPositionCount(0);
}

void SpringJointDragger::FixedUpdate() {
  render::LineRenderer* line = lineRenderer_.get();
  if (!line) return;
  engine::Object* held = ConnectedBody.get();
  engine::Object* d = dragger();
  // Both ends must exist for the two points; otherwise the line is emptied, which hides it.
  if (held && d) {
    line->SetPositionCount(2);
    line->SetPosition(0, held->position());
    line->SetPosition(1, d->position());
  } else {
    line->SetPositionCount(0);
  }
}
