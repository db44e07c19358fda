/*
 * Freezes the game when the tagged ball enters the trigger and thaws it on the tap. OnTriggerEnter
 * keeps the ball in football and this tutorial in the static Waiting handle. ClickTapObj uses them
 * to undo the hold, then restores the time scale.
 */
#include "game/Tutorial.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"

void Tutorial::Describe(engine::TypeBuilder<Tutorial>& t) {
  t.Field("tutorialObj", &Tutorial::tutorialObj)
      .Field("TapObj", &Tutorial::TapObj)
      .Operation("ClickTapObj", &Tutorial::ClickTapObj);
}

void Tutorial::Start() {
  if (engine().prefs().GetInt("Tutorial") == 1) object().SetActive(false);
}

void Tutorial::OnTriggerEnter(physics::Collider& other) {
  engine::Object& ball = other.object();
  if (!ball.CompareTag("FootBall")) return;
  // It fires once: the volume goes and the ball loses the tag that it looks for.
  if (auto* box = GetComponent<physics::BoxCollider>()) box->SetEnabled(false);
  ball.SetTag("Untagged");
  if (physics::Rigidbody* rb = other.attachedRigidbody()) rb->isKinematic = true;
  football.Reset(&ball);
  engine::Time::SetTimeScale(0);
  Waiting.Reset(this);
  if (tutorialObj) tutorialObj->SetActive(true);
}

void Tutorial::ClickTapObj() {
  // Waiting is shared by all tutorials, so it is cleared only while it still names this one.
  if (Waiting == this) Waiting.Reset();
  engine().prefs().SetInt("Tutorial", 1);
  if (tutorialObj) tutorialObj->SetActive(false);
  if (TapObj) TapObj->SetActive(false);
  // A tap without a held ball skips just this step; the completion is still stored and time still
  // runs again.
  if (engine::Object* ball = football.get())
    if (auto* rb = ball->GetComponent<physics::Rigidbody>()) rb->isKinematic = false;
  engine::Time::SetTimeScale(1);
  object().SetActive(false);
}

RG_COMPONENT(Tutorial)
