// The splash screen's drag demo through real physics: its script's timing, the
// guide point's travel and the end of the drag, the line, and the pull.
#include <gtest/gtest.h>

#include "platform/physics/Rigidbody.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "ragdoll/DragInSplash.h"
#include "support/RagdollFixture.h"

using engine::Vec3;

namespace {

// Plays the splash demo against simulated time and checks the hand, the line, the guide and the
// dragged body at chosen moments. Demo() builds the scene and stores the body, hand and line in
// the fixture's fields, so it must run first and again after each rebuild. The first test uses the
// default delays, and the second shortens them to look at how the drag runs and ends.
class SplashDemoTest : public testing_support::RagdollFixture {
 protected:
  // The demo object is activated last, once its references are set. The goal is level with the
  // body, 3 units along x, so the pull shows up in x alone.
  DragInSplash* Demo(float speed) {
    body_ = Box("Body", {0, 1, 0}, {0.4f, 0.4f, 0.4f}, "Default", 1, true);
    hand_ = Create("Hand");
    auto* sprite = hand_->AddComponent<render::SpriteRenderer>();
    hand_->SetActive(false);
    engine::Object* goal = Create("Goal");
    goal->SetPosition({3, 1, 0});
    engine::Object* o = Create("Demo");
    o->SetActive(false);
    line_ = o->AddComponent<render::LineRenderer>();
    auto* d = o->AddComponent<DragInSplash>();
    d->ConnectedBody = body_->GetComponent<physics::Rigidbody>();
    d->transformPoint = Create("Guide");
    d->nextPos = goal;
    d->speed = speed;
    d->spRender = sprite;
    // A new sprite object, so comparing pointers tells the pressed hand from the initial one.
    d->HandPress = std::make_shared<render::Sprite>();
    o->SetActive(true);
    return d;
  }
  engine::Object *body_ = nullptr, *hand_ = nullptr;
  render::LineRenderer* line_ = nullptr;
};

TEST_F(SplashDemoTest, TheScriptShowsThePressedHandAndStartsTheDragAfterFiveAndAHalfSeconds) {
  DragInSplash* d = Demo(1);
  Seconds(3.9f);
  EXPECT_FALSE(hand_->activeSelf());
  // Now at 4.1 s, just past the moment the hand appears.
  Seconds(0.2f);
  EXPECT_TRUE(hand_->activeSelf()) << "the hand shows at 4 s";
  EXPECT_NE(hand_->GetComponent<render::SpriteRenderer>()->sprite, d->HandPress);
  Seconds(1.0f);
  EXPECT_EQ(hand_->GetComponent<render::SpriteRenderer>()->sprite, d->HandPress) << "pressed at 5 s";
  EXPECT_FALSE(d->isDrag);
  EXPECT_EQ(line_->positionCount(), 0) << "no line before the drag";
  EXPECT_NEAR(body_->position().x, 0, 0.01f) << "no pull before the drag";
  Seconds(0.5f);
  EXPECT_TRUE(d->isDrag) << "the drag starts at 5.5 s";
}

TEST_F(SplashDemoTest, TheGuideTravelsAtItsSpeedAndTheDragEndsTwoSecondsAfterTheGoal) {
  struct Row {
    const char* why;
    float speed;
    bool ends;
  };
  const Row rows[] = {
      {"speed 0: the guide never moves and the drag never ends", 0, false},
      {"speed x step >= 1: the guide jumps onto the goal", 60, true},
      {"a slow guide still arrives", 2, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    TearDown();
    SetUp();
    DragInSplash* d = Demo(r.speed);
    // The delays run one after another, so the drag starts at about 0.3 s, before the check at 0.5
    // s.
    d->handDelay = d->pressDelay = d->dragDelay = 0.1f;
    Seconds(0.5f);
    ASSERT_TRUE(d->isDrag);
    auto* body = body_->GetComponent<physics::Rigidbody>();
    EXPECT_FLOAT_EQ(body->drag, 10) << "the demo's drag values while dragged";
    Steps(1);
    EXPECT_EQ(line_->positionCount(), 2) << "the line shows while dragging";
    // With a 0.02 s step, speed 50 is where speed times step reaches 1, so the guide covers the
    // whole way in one step.
    if (r.speed >= 50) {
      EXPECT_LT(engine::Distance(d->transformPoint->position(), d->nextPos->position()), 0.01f);
      Seconds(1.7f);  // the guide has been at the goal for about 1.85 s
      EXPECT_TRUE(d->isDrag) << "still dragging just before 2 s at the goal";
    }
    // The jumping guide reaches about 1.85 + 0.3 = 2.15 s at the goal, just past the limit. The
    // slow guide needs time to arrive and then wait 2 s, and the motionless one gets the same 6 s
    // to show that its drag does not end.
    Seconds(r.speed >= 50 ? 0.3f : 6.0f);
    EXPECT_EQ(d->isDrag, !r.ends);
    EXPECT_EQ(hand_->activeSelf(), !r.ends) << "the hand goes with the end of the drag";
    if (r.ends) {
      EXPECT_GT(body_->position().x, 1.5f) << "the spring pulled the body toward the goal";
      // The line is checked two steps after the drag has ended, leaving time for it to be cleared.
      Steps(2);
      EXPECT_EQ(line_->positionCount(), 0);
      EXPECT_FLOAT_EQ(body->drag, 10) << "the body keeps the demo's drag values";
    } else {
      // The guide must stay near x = 0, well short of the goal at 3, so the wait that ends the
      // drag does not begin.
      EXPECT_NEAR(d->transformPoint->position().x, 0, 0.3f);
    }
  }
}

}  // namespace
