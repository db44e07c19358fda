// The kit characters' scene headless: all 40 missions of "GamePlay", each won
// by its solution track in the stored cycle, also with the tracks played
// earlier or later and with every touch moved by 20 pixels.
#include <gtest/gtest.h>

#include <memory>

#include "game/Autoplay.h"
#include "game/GameCommands.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneData.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Screen.h"
#include "ragdoll/KitCharacterController.h"

namespace {

constexpr int kMissions = KitCharacterController::kMissionCount;

class PlayKitMissionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::ClearLines();
    engine::Log::SetStderrLevel(engine::LogLevel::Warning);
    render::Screen::Reset();
    input::Input::Reset();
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

}  // namespace
