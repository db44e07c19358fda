// The kit characters' scene headless: all 40 missions of "GamePlay", each won
// by its solution track in the stored cycle, also with the tracks played
// earlier or later and with every touch moved by 20 pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "app/Autoplay.h"
#include "app/GameCommands.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/SceneData.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Screen.h"
#include "platform/sdk/ConsentService.h"
#include "platform/ui/UISystem.h"
#include "props/BoneMount.h"
#include "props/FloatRigidBodyLeft.h"
#include "props/MineDestroy.h"
#include "props/OffsetChange.h"
#include "props/PropAnimation.h"
#include "props/SlowmoToggler.h"
#include "ragdoll/KitCharacterController.h"

namespace {

constexpr int kMissions = KitCharacterController::kMissionCount;

class PlayKitMissionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::ClearLines();
    engine::Log::SetStderrLevel(engine::LogLevel::Warning);
    engine::SceneData::ClearCache();
  }
  // Starts the game at the splash scene (the ads and analytics layer lives
  // there and stays), then goes to "GamePlay" at the stored mission `first`.
  void Run(engine::Engine& e, Autoplay& autoplay, int first) {
    e.AdoptSubsystem(std::make_unique<input::InputSystem>(&autoplay));
    e.AddSubsystem(&autoplay);
    ASSERT_GT(GameCommands::PrepareAssets(), 1);
    e.prefs().SetInt("TempLevelNo", first);
    e.LoadSceneAsync("Splash");
    for (int i = 0; i < 5; ++i) e.Frame();
    e.LoadSceneAsync("GamePlay");
    for (int i = 0; i < 60 * 60 * 60 && !autoplay.finished(); ++i) e.Frame();
    e.RemoveSubsystem(&autoplay);
  }
};

TEST_F(PlayKitMissionsTest, EveryMissionIsWonByItsTrackInTheFortyMissionCycle) {
  engine::Engine e;
  Autoplay autoplay(kMissions + 1, 20);
  Run(e, autoplay, 0);
  ASSERT_TRUE(autoplay.finished());
  EXPECT_EQ(autoplay.exitCode(), 0);
  const auto& won = autoplay.won();
  ASSERT_EQ(won.size(), std::size_t(kMissions + 1));
  for (int i = 0; i < kMissions + 1; ++i) {
    EXPECT_EQ(won[std::size_t(i)].mission, i % kMissions) << "the cycle 0..39, then 0";
    // Every track touches first at 0.5 s: a stage must not kill on its own.
    EXPECT_GT(won[std::size_t(i)].gameSeconds, 0.5) << "mission " << i << " was won before the first touch";
  }
  EXPECT_EQ(e.prefs().GetInt("LevelNo"), kMissions + 1);
  EXPECT_EQ(e.prefs().GetInt("TempLevelNo"), 1) << "39 wrapped to 0, and mission 0 was won again";
  EXPECT_EQ(engine::Log::Count("RemoteValues.GameOverHome_Interstitial_Ad"), kMissions + 1) << "one per win";
  EXPECT_EQ(engine::Log::Count("RemoteValues.RateUs"), 0) << "this flow never asks for a review";
}

TEST_F(PlayKitMissionsTest, TheTracksStillWinWithTheirTimesShiftedAndTheirTouchesMoved) {
  struct Row {
    double shift;
    engine::Vec2 offset;
  };
  const Row rows[] = {{-0.2, {-20, -20}}, {0.4, {20, 20}}, {-0.2, {20, -20}}, {0.4, {-20, 20}}};
  for (const Row& r : rows) {
    SCOPED_TRACE("shift " + std::to_string(r.shift) + " s, offset " + std::to_string(int(r.offset.x)) + "," +
                 std::to_string(int(r.offset.y)) + " px");
    SetUp();
    engine::Engine e;
    Autoplay autoplay(kMissions, 20);
    autoplay.trackTimeShift = r.shift;
    autoplay.trackPixelOffset = r.offset;
    Run(e, autoplay, 0);
    EXPECT_EQ(autoplay.won().size(), std::size_t(kMissions));
    EXPECT_EQ(autoplay.exitCode(), 0);
  }
}

TEST_F(PlayKitMissionsTest, EveryCharacterOfTheCarouselWinsEveryMission) {
  for (int character = 1; character < 6; ++character) {
    SCOPED_TRACE("character " + std::to_string(character));
    SetUp();
    engine::Engine e;
    e.prefs().SetInt("CurrentCharacter", character);
    Autoplay autoplay(kMissions, 20);
    Run(e, autoplay, 0);
    EXPECT_EQ(autoplay.won().size(), std::size_t(kMissions));
    EXPECT_EQ(autoplay.exitCode(), 0);
  }
}

// The stage props of the missions that carry them, watched frame by frame while
// the track plays, from the mission's start until shortly after the win (before
// the next scene load): each must have done its work on the way.
TEST_F(PlayKitMissionsTest, TheStagePropsDoTheirWorkInTheMissionsThatCarryThem) {
  struct Watch {
    engine::Scene* scene;
    engine::Object* stage;
    bool won;  // this frame is at or after the winning death
  };
  struct Row {
    int mission;
    const char* what;
    // Called every frame; returns true once the prop has done its work.
    std::function<bool(const Watch&)> done;
  };
  const auto object = [](const Watch& w, const std::string& path) { return w.stage->Find(path); };
  engine::Ref<engine::Object> firstCar;
  float cartTop = 0, drifterZ = 0;
  const Row rows[] = {
      {4, "the stream rides on the chosen character's hips and pushes them",
       [](const Watch& w) {
         engine::Object* hips = w.scene->Find("Missions/Mission 04/Cast/Char0/Hips");
         engine::Object* stream = hips->Find("HipsStream");
         return stream && stream->GetComponent<BoneMount>()->mounted() &&
                stream->GetComponent<FloatRigidBodyLeft>()->rb.get() == hips->GetComponent<physics::Rigidbody>();
       }},
      {5, "the win falls in slow motion, switched on by the SLOW-MO button",
       [](const Watch& w) { return w.won && engine::Time::timeScale() == SlowmoToggler::kSlowScale; }},
      {25, "the road's end takes the first car away and sends in a fresh one",
       [&](const Watch& w) {
         engine::Object* car = object(w, "Car");
         if (!firstCar && !firstCar.expired()) firstCar.Reset(car);
         return firstCar.expired() && car != nullptr;
       }},
      {29, "the stream carries the balloon a metre out of the stage's plane",
       [&](const Watch& w) {
         drifterZ = object(w, "Drifter")->position().z;
         return drifterZ < -1;
       }},
      {30, "the character stands on the platform where its ride ends",
       [&](const Watch& w) {
         auto* ride = object(w, "Platform")->GetComponent<PropAnimation>();
         engine::Object* hips = w.scene->Find("Missions/Mission 30/Cast/Char0/Hips");
         return ride->finished() && std::abs(hips->position().x - object(w, "Platform")->position().x) < 0.5f &&
                hips->position().y > 2.0f;
       }},
      {36, "the cart sets the mine off and the blast throws it into the air",
       [&](const Watch& w) {
         cartTop = std::max(cartTop, object(w, "Cart")->position().y);
         return object(w, "Mine")->GetComponent<MineDestroy>()->isCollide() && cartTop > 1.0f;
       }},
      {38, "the board behind the belt scrolls its stripes",
       [&](const Watch& w) {
         return object(w, "BeltSign")->GetComponent<OffsetChange>()->mat->mainTextureOffset.y > 0.5f;
       }},
  };
  // The player has answered the consent form, so it no longer covers the
  // stage's own buttons.
  const sdk::ConsentOptions before = sdk::ConsentInformation::options();
  sdk::ConsentOptions answered = before;
  answered.answer = sdk::ConsentInformation::kAcceptAll;
  sdk::ConsentInformation::Configure(answered);
  for (const Row& r : rows) {
    SCOPED_TRACE("mission " + std::to_string(r.mission) + ": " + r.what);
    SetUp();
    engine::Engine e;
    Autoplay autoplay(1, 20);
    e.AdoptSubsystem(std::make_unique<input::InputSystem>(&autoplay));
    e.AdoptSubsystem(std::make_unique<ui::UISystem>());  // the stage's buttons take taps
    e.AddSubsystem(&autoplay);
    ASSERT_GT(GameCommands::PrepareAssets(), 1);
    e.prefs().SetInt("TempLevelNo", r.mission);
    e.LoadSceneAsync("Splash");
    for (int i = 0; i < 5; ++i) e.Frame();
    e.LoadSceneAsync("GamePlay");
    bool done = false;
    int afterWin = 0;
    // Up to 1.25 s of frames after the win: the next scene loads 1.75 s after it.
    for (int i = 0; i < 60 * 30 && afterWin < 75 && !(done && afterWin > 0); ++i) {
      e.Frame();
      if (e.activeSceneName() != "GamePlay") continue;
      engine::Object* stage = e.activeScene().Find("Missions/Mission " + std::string(r.mission < 10 ? "0" : "") +
                                                   std::to_string(r.mission) + "/Stage");
      if (!stage || !stage->activeInHierarchy()) continue;
      const bool won = !autoplay.won().empty();
      if (won) ++afterWin;
      done = done || r.done({&e.activeScene(), stage, won});
    }
    e.RemoveSubsystem(&autoplay);
    EXPECT_TRUE(done);
    ASSERT_FALSE(autoplay.won().empty()) << "and the mission is won";
    EXPECT_EQ(autoplay.won().front().mission, r.mission);
  }
  sdk::ConsentInformation::Configure(before);
}

}  // namespace
