// The hardest stretch of "GamePlay Puppet", missions 26 to 36 (combined hazards,
// moving props, two puppets, quotas above 1 and puzzles), headless from the
// splash scene: each won by its solution track in the stored cycle, with the
// tracks played earlier or later, with every touch moved by 20 pixels, and
// with every character of the carousel.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/Autoplay.h"
#include "app/GameCommands.h"
#include "game/GameManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneData.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Screen.h"

namespace {

constexpr int kFirst = 26;
constexpr int kCount = GameManager::kMissionCount - kFirst;

class HardMissionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::ClearLines();
    engine::Log::SetStderrLevel(engine::LogLevel::Warning);
    engine::SceneData::ClearCache();
  }
  // Plays from the splash scene with the stored mission `kFirst`, without ads.
  void Run(engine::Engine& e, Autoplay& autoplay) {
    e.AdoptSubsystem(std::make_unique<input::InputSystem>(&autoplay));
    e.AddSubsystem(&autoplay);
    ASSERT_GT(GameCommands::PrepareAssets(), 1);
    e.prefs().SetInt("TempLevelNo", kFirst);
    e.prefs().SetInt("LevelNo", kFirst);
    // Ads off: a test ad up at the end would hold the game at time scale 0,
    // and the check below is about the death's slow-motion beat.
    e.prefs().SetInt("RemoveAds", 1);
    e.LoadSceneAsync("Splash");
    for (int i = 0; i < 60 * 60 * 30 && !autoplay.finished(); ++i) e.Frame();
    e.RemoveSubsystem(&autoplay);
  }
  // The missions won, as "26 27 ..." for a readable failure.
  static std::string Won(const Autoplay& a) {
    std::string s;
    for (const Autoplay::Won& w : a.won()) s += std::to_string(w.mission) + " ";
    return s;
  }
};

TEST_F(HardMissionsTest, EachIsWonByItsTrackInOrderAndNotBeforeItsFirstTouch) {
  engine::Engine e;
  Autoplay autoplay(kCount, 25);
  Run(e, autoplay);
  ASSERT_TRUE(autoplay.finished());
  EXPECT_EQ(autoplay.exitCode(), 0) << "won: " << Won(autoplay);
  ASSERT_EQ(autoplay.won().size(), std::size_t(kCount)) << "won: " << Won(autoplay);
  for (int i = 0; i < kCount; ++i) {
    const Autoplay::Won& w = autoplay.won()[std::size_t(i)];
    EXPECT_EQ(w.mission, kFirst + i);
    EXPECT_GT(w.gameSeconds, 0.3) << "mission " << w.mission << " was won before the first touch";
  }
  EXPECT_EQ(e.prefs().GetInt("TempLevelNo"), 0) << "36 wrapped to 0";
  EXPECT_EQ(engine::Time::timeScale(), 1.0f) << "no slow motion left over";
}

// The shifted and moved tracks and every character are played for all 37
// missions by PlayAllMissionsTest.

}  // namespace
