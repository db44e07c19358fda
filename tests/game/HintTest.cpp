// Video hints: every mission's hint is a recording of its own current solution
// track (a fresh recording equals the stored one), and the hint button of the
// real gameplay scene plays the current mission's hint, the first one free and
// later ones only after an earned reward; "HintCounter" outlives a restart.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/GameCommands.h"
#include "app/HintRecorder.h"
#include "game/GameManager.h"
#include "game/HintTutorial.h"
#include "platform/engine/SceneData.h"
#include "platform/video/ReplayFile.h"
#include "platform/video/VideoPlayer.h"
#include "support/EngineFixture.h"
#include "support/ScreensFixture.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(HintFilesTest, EveryMissionHasAHintRecordedFromItsCurrentTrack) {
  for (int m = 0; m < GameManager::kMissionCount; ++m) {
    SCOPED_TRACE("mission " + std::to_string(m));
    const std::string path = HintRecorder::HintPath(m);
    ASSERT_TRUE(std::filesystem::exists(path)) << "record it: build/ragdoll_game --record-hints " << m;
    const std::string text = ReadAll(path);
    std::string error;
    auto replay = video::ReplayFile::Parse(text, path, error);
    ASSERT_TRUE(replay) << error;
    // At least the half second before the track's first touch and the second after the win.
    EXPECT_GE(double(replay->frames.size()), HintRecorder::kFrameRate * (0.5 + HintRecorder::kAfterWin));
    const auto file = nlohmann::json::parse(text);
    EXPECT_EQ(file.value("mission", -1), m);
    EXPECT_EQ(file.value("track", ""), HintRecorder::TrackDigest(m))
        << "the track changed since its hint was recorded: build/ragdoll_game --record-hints " << m;
  }
}

// Recordings play alike: a fresh one of a few missions (a plain one, a
// two-character one, the slow-motion one) equals the stored file.
TEST(HintFilesTest, AFreshRecordingEqualsTheStoredHint) {
  ASSERT_GT(GameCommands::PrepareAssets(), 1);
  const std::string out = (std::filesystem::temp_directory_path() / "rg-hint-check.json").string();
  for (int m : {0, 7, 14}) {
    SCOPED_TRACE("mission " + std::to_string(m));
    std::string error;
    int frames = 0;
    ASSERT_TRUE(HintRecorder::Record(m, out, error, &frames)) << error;
    EXPECT_GT(frames, 0);
    EXPECT_EQ(nlohmann::json::parse(ReadAll(out)), nlohmann::json::parse(ReadAll(HintRecorder::HintPath(m))));
  }
  std::filesystem::remove(out);
}

class HintButtonTest : public testing_support::ScreensFixture {
 protected:
  HintTutorial& Hint() { return *Get<HintTutorial>("Canvas/HintBtn"); }
  video::VideoPlayer& Player() { return *Get<video::VideoPlayer>("Canvas/HintPanel/Card/Screen"); }
  bool PanelShown() { return Find("Canvas/HintPanel")->activeSelf(); }
  bool Badge() { return Find("Canvas/HintBtn/AdBadge")->activeSelf(); }
};

TEST_F(HintButtonTest, TheFirstHintIsFreeAndLaterOnesNeedAnEarnedReward) {
  StartGame(3);
  EXPECT_FALSE(Badge()) << "a fresh install's first hint costs nothing";
  Tap("Canvas/HintBtn");
  ASSERT_TRUE(PanelShown());
  ASSERT_TRUE(Player().clip);
  EXPECT_EQ(Player().clip->name, HintRecorder::ClipName(3)) << "the current mission's own hint";
  EXPECT_FALSE(Player().clip->placeholder);
  EXPECT_TRUE(Player().isPlaying());
  const int first = Player().frame();
  Frames(30);
  EXPECT_GT(Player().frame(), first) << "the hint plays";
  EXPECT_TRUE(Badge()) << "the next hint costs an ad";
  EXPECT_EQ(E().prefs().GetInt("HintCounter"), 1);

  Tap("Canvas/HintPanel/Card/CloseBtn");
  EXPECT_FALSE(PanelShown());
  EXPECT_FALSE(Player().isPlaying());

  // The second hint: left before its reward, then watched to the end.
  Tap("Canvas/HintBtn");
  EXPECT_FALSE(PanelShown()) << "not before the reward";
  FinishAd(AdEnd::ClosedEarly);
  EXPECT_FALSE(PanelShown()) << "an ad left early opens nothing";
  Tap("Canvas/HintBtn");
  FinishAd(AdEnd::Granted);
  EXPECT_TRUE(PanelShown());
  EXPECT_TRUE(Player().isPlaying());
  EXPECT_EQ(E().prefs().GetInt("HintCounter"), 1);

  // The play button starts the hint again from its first frame.
  Frames(40);
  Tap("Canvas/HintPanel/Card/PlayBtn");
  EXPECT_LE(Player().frame(), 1);

  Restart(36);
  EXPECT_TRUE(Badge()) << "the free hint was used before the restart";
  Tap("Canvas/HintBtn");
  EXPECT_FALSE(PanelShown());
  FinishAd(AdEnd::Granted);
  ASSERT_TRUE(PanelShown());
  EXPECT_EQ(Player().clip->name, HintRecorder::ClipName(36));
}

}  // namespace
