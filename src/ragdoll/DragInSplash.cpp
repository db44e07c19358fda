/*
 * Plays a scripted drag without input, switched by the single flag isDrag. Start begins a chain of
 * delayed calls, HandActive, handPress and StartDrag, the last of which sets the flag. Update
 * turns the flag into joint state, connecting or releasing the body and placing the dragger.
 * FixedUpdate eases the guide point toward its goal, clears the flag when the hold time is over
 * and redraws the line.
 */
#include "ragdoll/DragInSplash.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/engine/Time.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SpringJoint.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/SpriteRenderer.h"

RG_COMPONENT(DragInSplash)

void DragInSplash::Describe(engine::TypeBuilder<DragInSplash>& t) {
  t.Field("maxDistance", &DragInSplash::maxDistance)
      .Field("spring", &DragInSplash::spring)
      .Field("damper", &DragInSplash::damper)
      .Field("drag", &DragInSplash::drag)
      .Field("angularDrag", &DragInSplash::angularDrag)
      .Field("distance", &DragInSplash::distance)
      .Field("attachToCenterOfMass", &DragInSplash::attachToCenterOfMass)
      .Field("mainCamera", &DragInSplash::mainCamera)
      .Field("springJoint", &DragInSplash::springJoint)
      .Field("ConnectedBody", &DragInSplash::ConnectedBody)
      .Field("transformPoint", &DragInSplash::transformPoint)
      .Field("nextPos", &DragInSplash::nextPos)
      .Field("speed", &DragInSplash::speed)
      .Field("spRender", &DragInSplash::spRender)
      .Field("HandPress", &DragInSplash::HandPress)
      .Field("isDrag", &DragInSplash::isDrag)
      .Field("handDelay", &DragInSplash::handDelay)
      .Field("pressDelay", &DragInSplash::pressDelay)
      .Field("dragDelay", &DragInSplash::dragDelay)
      .Operation("HandActive", &DragInSplash::HandActive)
      .Operation("handPress", &DragInSplash::handPress)
      .Operation("StartDrag", &DragInSplash::StartDrag);
}

// The dragger is whichever object holds the joint, so a joint assigned beforehand brings its own
// dragger. Null when there is no joint.
engine::Object* DragInSplash::dragger() const {
  physics::SpringJoint* j = springJoint.get();
  return j ? &j->object() : nullptr;
}

void DragInSplash::CreateDragger() {
  engine::Object* d = engine().CreateObject("Rigidbody dragger");
  auto* rb = d->AddComponent<physics::Rigidbody>();
  // Kinematic, so the spring moves the connected body and not the dragger.
  rb->isKinematic = true;
  rb->useGravity = false;
  auto* joint = d->AddComponent<physics::SpringJoint>();
  // Stays disabled until Update has a body to connect.
  joint->SetEnabled(false);
  springJoint.Reset(joint);
}

void DragInSplash::Start() {
  if (auto* line = object().GetComponent<render::LineRenderer>()) {
    lineRenderer_.Reset(line);
    line->startWidth = 0.1f;
    line->endWidth = 0.1f;
  }
  if (!springJoint) CreateDragger();
  // Each step schedules the next, so the pauses add up: with the defaults the hand shows at 4 s,
  // is pressed at 5 s and the drag starts at 5.5 s.
  Invoke("HandActive", handDelay);
}

void DragInSplash::HandActive() {
  if (render::SpriteRenderer* hand = spRender.get()) hand->object().SetActive(true);
  // Scheduled even without a hand sprite, so the drag still runs when spRender is empty.
  Invoke("handPress", pressDelay);
}

void DragInSplash::handPress() {
  if (render::SpriteRenderer* hand = spRender.get()) hand->sprite = HandPress;
  Invoke("StartDrag", dragDelay);
}

void DragInSplash::StartDrag() { isDrag = true; }

void DragInSplash::Update() {
  physics::Rigidbody* body = ConnectedBody.get();
  physics::SpringJoint* joint = springJoint.get();
  engine::Object* d = dragger();
  if (!body || !joint || !d) return;
  // Default place for the dragger; during a drag the guide point overrides it below. Without a
  // guide point it stays on the body.
  d->SetPosition(body->object().position());
  // Keeps the guide point on the body while idle, so a drag starts from the body's current place
  // without a jump.
  if (!isDrag)
    if (engine::Object* guide = transformPoint.get()) guide->SetPosition(body->object().position());
  // The spring runs from the dragger to the body's own origin, wherever the
  // guide point is when the joint is built.
  joint->anchor = {};
  joint->autoConfigureConnectedAnchor = false;
  joint->connectedAnchor = {};
  // Copied every frame, so changes to these fields reach the joint while the scene runs.
  joint->spring = spring;
  joint->damper = damper;
  joint->maxDistance = distance;
  if (isDrag) {
    body->drag = drag;
    body->angularDrag = angularDrag;
    if (engine::Object* guide = transformPoint.get()) d->SetPosition(guide->position());
    // True only when the joint is not yet attached to this body, so the attach and Refresh do not
    // repeat each frame of the drag.
    if (joint->connectedBody.get() != body || !joint->enabled()) {
      joint->connectedBody.Reset(body);
      joint->SetEnabled(true);
      joint->Refresh();
    }
  } else {
    // Outside the demo drag nothing pulls: the body is let go in the same frame.
    if (joint->enabled()) {
      joint->connectedBody.Reset();
      joint->SetEnabled(false);
    }
    if (render::LineRenderer* line = lineRenderer_.get()) line->SetPositionCount(0);
  }
}

void DragInSplash::FixedUpdate() {
  const float dt = engine::Time::fixedDeltaTime();
  if (isDrag) {
    engine::Object* guide = transformPoint.get();
    engine::Object* goal = nextPos.get();
    if (guide && goal) {
      // Moves a fraction of the remaining way: speed 2 and a 0.02 s step give t = 0.04, so a gap
      // of 5 shrinks to 4.8. The clamp keeps a high speed from overshooting the goal, and speed 0
      // leaves the guide point still.
      const float t = std::clamp(speed * dt, 0.0f, 1.0f);
      const engine::Vec3 p = guide->position();
      guide->SetPosition(p + (goal->position() - p) * t);
      // Time counts only in steps that end within 0.2 units of the goal. At 0.02 s per step the
      // drag ends after about 100 such steps.
      if (engine::Distance(guide->position(), goal->position()) < 0.2f && timer_ < 2) {
        timer_ += dt;
        if (timer_ >= 2) {
          // Cleared so that a later StartDrag gets the full hold time again. The joint itself is
          // released by the next Update, which sees isDrag false.
          timer_ = 0;
          isDrag = false;
          if (render::SpriteRenderer* hand = spRender.get()) hand->object().SetActive(false);
        }
      }
    }
  }
  // The line is optional: the guide point motion above has already run when this returns.
  render::LineRenderer* line = lineRenderer_.get();
  if (!line) return;
  physics::Rigidbody* body = ConnectedBody.get();
  engine::Object* d = dragger();
  if (body && d && isDrag) {
    line->SetPositionCount(2);
    line->SetPosition(0, body->position());
    line->SetPosition(1, d->position());
  } else {
    line->SetPositionCount(0);
  }
}
