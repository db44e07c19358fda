// The one-time tutorial of the kit scene's first mission: the ball tagged
// "FootBall" enters the trigger, the ball and the game stand still under the
// overlay until its TAP button is pressed; an untagged ball passes; once done
// the trigger is gone on every later load, also after a restart of the game.
#include <gtest/gtest.h>

#include "app/GameCommands.h"
#include "game/Tutorial.h"
#include "platform/engine/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "support/ScreensFixture.h"

namespace {

const std::string kTrigger = "Missions/Mission 00/Stage/TutorialTrigger";
const std::string kBall = "Missions/Mission 00/Stage/FootBall";
const std::string kOverlay = "Canvas/FootballTutorial";

class TutorialTest : public testing_support::ScreensFixture {
 protected:
  void LoadFirstKitMission() { LoadMission(0, "GamePlay"); }
  // Looked up afresh on each call, because a new engine or a reloaded scene replaces the ball and
  // a kept pointer would dangle.
  physics::Rigidbody* Ball() { return Get<physics::Rigidbody>(kBall); }
};

TEST_F(TutorialTest, TheTaggedBallHoldsTheGameUntilATapAndAnyOtherPassesThrough) {
  struct Row {
    const char* why;
    const char* tag;
    bool holds;
  };
  // Both rows run the same scene and differ only in the ball's tag, so the tag alone decides
  // whether the game is held.
  const Row rows[] = {
      {"the tutorial's ball", "FootBall", true},
      {"a ball without the tag", "Untagged", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    // Each row needs an engine with fresh prefs: the first row ends with "Tutorial" at 1, which
    // would remove the trigger before the second row could test it.
    NewEngine(true);
    ASSERT_GT(GameCommands::PrepareAssets(), 1);
    LoadFirstKitMission();
    Find(kBall)->SetTag(row.tag);
    // A time scale of 0 is the sign of the hold. The untagged row waits out the whole limit of 90,
    // which also gives its ball time to fall below 0.9 for the height check.
    const bool entered = Until([&] { return engine::Time::timeScale() == 0; }, 90);
    EXPECT_EQ(entered, row.holds);
    EXPECT_EQ(Find(kOverlay)->activeSelf(), row.holds);
    if (!row.holds) {
      EXPECT_TRUE(Find(kTrigger)->activeSelf()) << "the trigger still waits";
      EXPECT_LT(Ball()->position().y, 0.9f) << "the ball fell through it";
      EXPECT_EQ(E().prefs().GetInt("Tutorial"), 0);
      continue;
    }
    EXPECT_TRUE(Ball()->isKinematic) << "the ball is held in the trigger";
    EXPECT_EQ(Find(kBall)->tag(), "Untagged");
    EXPECT_FALSE(Get<physics::BoxCollider>(kTrigger)->enabled()) << "it fires once";
    // Taken once the hold has begun: both values must stay the same over the next 30 frames, and
    // after the tap they are the marks that time and ball must move past.
    const double gameTime = E().gameTime();
    const float y = Ball()->position().y;
    Frames(30);
    EXPECT_EQ(E().gameTime(), gameTime) << "the game stands still";
    EXPECT_FLOAT_EQ(Ball()->position().y, y);
    EXPECT_EQ(E().prefs().GetInt("Tutorial"), 0) << "not done before the tap";

    Tap(kOverlay + "/TapBtn");
    EXPECT_EQ(E().prefs().GetInt("Tutorial"), 1);
    EXPECT_FALSE(Find(kOverlay)->activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_FALSE(Ball()->isKinematic);
    EXPECT_FALSE(Find(kTrigger)->activeSelf());
    Frames(30);
    EXPECT_GT(E().gameTime(), gameTime);
    EXPECT_LT(Ball()->position().y, y) << "the ball drops on";
  }
}

TEST_F(TutorialTest, OnceDoneTheTriggerNeverComesBackEvenAfterARestart) {
  LoadFirstKitMission();
  ASSERT_TRUE(Until([&] { return engine::Time::timeScale() == 0; }, 90));
  Frames(2);  // the overlay is laid out
  Tap(kOverlay + "/TapBtn");
  ASSERT_EQ(E().prefs().GetInt("Tutorial"), 1);
  // The plain reload goes first, while the engine that took the tap still runs; the second pass
  // then has to find the 1 in the stored prefs.
  for (bool restart : {false, true}) {
    SCOPED_TRACE(restart ? "after a restart of the game" : "the next load");
    if (restart) {
      // Passing false keeps the stored prefs, where true would start the tutorial over.
      NewEngine(false);
      ASSERT_GT(GameCommands::PrepareAssets(), 1);
    }
    LoadFirstKitMission();
    EXPECT_FALSE(Find(kTrigger)->activeSelf());
    // The same limit was enough for the hold on the first load, so running it out shows that the
    // ball met no trigger.
    EXPECT_FALSE(Until([&] { return engine::Time::timeScale() == 0; }, 90)) << "nothing holds the game";
    EXPECT_FALSE(Find(kOverlay)->activeSelf());
    EXPECT_LT(Ball()->position().y, 0.9f) << "the ball fell through where the trigger was";
  }
}

}  // namespace
