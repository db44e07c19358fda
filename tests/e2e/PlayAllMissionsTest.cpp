// The whole game headless: from the splash scene through all 37 missions of
// "GamePlay Puppet", each won by its solution track (also with the tracks played
// earlier or later, with every touch moved by 20 pixels, and with every
// character of the carousel), and the asset check.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/GameApp.h"
#include "e2e/AutoplayFixture.h"
#include "game/GameManager.h"

namespace {

// Two kinds of test share this fixture: games played in process and runs of the game executable.
// For the first, Play attaches the autoplay, loads the splash scene and steps frames until the
// autoplay finishes or the frame budget runs out, and the tests then read the wins, the prefs and
// the log. The base class's tolerance runs call back into Play with a new engine for each
// variation. For the second, RunGame captures the exit code and printed text of an asset check, on
// the game's default assets or on a temporary folder of broken files.
class PlayAllMissionsTest : public testing_support::AutoplayFixture {
 protected:
  // Runs a headless game from the splash scene with `autoplay` as its input.
  void Play(engine::Engine& e, Autoplay& autoplay) override {
    // A fatal failure inside Attach returns from Attach alone; this wrapper makes Play return too,
    // so no scene loads without assets.
    ASSERT_NO_FATAL_FAILURE(Attach(e, autoplay));
    e.LoadSceneAsync("Splash");
    // 144,000 frames, or 40 minutes at 60 frames a second, so a game that stalls ends with
    // finished() still false.
    PlayOut(e, autoplay, 60 * 60 * 40);
  }
};

TEST_F(PlayAllMissionsTest, EveryMissionIsWonByItsTrackAndTheStoredIndicesAdvanceAndWrap) {
  engine::Engine e;
  // One win more than there are missions, so the run crosses the wrap: win 37 is mission 37 % 37 =
  // 0.
  Autoplay autoplay(GameManager::kMissionCount + 1);
  Play(e, autoplay);
  ASSERT_TRUE(autoplay.finished());
  EXPECT_EQ(autoplay.exitCode(), 0);
  const auto& won = autoplay.won();
  // Fatal on a mismatch, because the loop below indexes won by position.
  ASSERT_EQ(won.size(), std::size_t(GameManager::kMissionCount + 1));
  for (int i = 0; i < GameManager::kMissionCount + 1; ++i)
    EXPECT_EQ(won[std::size_t(i)].mission, i % GameManager::kMissionCount) << "the fixed cycle 0..36, then 0";
  // LevelNo keeps counting past the wrap and ends at 38, while TempLevelNo ends at 38 % 37 = 1.
  EXPECT_EQ(e.prefs().GetInt("LevelNo"), GameManager::kMissionCount + 1);
  EXPECT_EQ(e.prefs().GetInt("TempLevelNo"), 1) << "36 wrapped to 0, and mission 0 was won again";
  EXPECT_EQ(e.prefs().GetInt("TutorialForLevel"), 1);
  EXPECT_EQ(e.prefs().GetInt("GameCounter"), 1);
  EXPECT_EQ(engine::Log::Count("RemoteValues.GameOverHome_Interstitial_Ad"), GameManager::kMissionCount + 1);
  // 38 wins less the first two gives 36.
  EXPECT_EQ(engine::Log::Count("RemoteValues.RateUs"), GameManager::kMissionCount - 1) << "from the third win on";
}

TEST_F(PlayAllMissionsTest, TheTracksStillWinWithTheirTimesShiftedAndTheirTouchesMoved) {
  ExpectTracksWinShiftedAndMoved(GameManager::kMissionCount);
}

TEST_F(PlayAllMissionsTest, EveryCharacterOfTheCarouselWinsEveryMission) {
  ExpectEveryCharacterWins(GameManager::kMissionCount);
}

// Runs the game executable with `flags` (and --assets `assets` when given); returns its exit code.
int RunGame(const std::string& flags, const std::string& assets, std::string& out) {
  std::string cmd = RG_GAME_EXE;
  cmd.append(" ").append(flags);
  // The single quotes keep a path with spaces as one shell argument.
  if (!assets.empty()) cmd.append(" --assets '").append(assets).append("'");
  // The pipe carries standard output alone, so errors are folded into it to reach `out`.
  cmd.append(" 2>&1");
  std::FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  // pclose gives a wait status, from which the exit code has to be extracted.
  return WEXITSTATUS(::pclose(p));
}

TEST_F(PlayAllMissionsTest, TheGameChecksEveryAssetFileAndReportsABadOne) {
  std::string out;
  EXPECT_EQ(RunGame("--check-assets", "", out), 0) << out;
  EXPECT_NE(out.find("0 error(s)"), std::string::npos) << out;

  namespace fs = std::filesystem;
  // The process id keeps test processes running at the same time out of each other's folders.
  fs::path bad = fs::temp_directory_path() / ("check_assets_" + std::to_string(::getpid()));
  fs::create_directories(bad / "scenes");
  fs::create_directories(bad / "prefabs");
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // game reads it.
  std::ofstream(bad / "scenes" / "Broken.json")
      << R"({"objects": [{"name": "GameManager", "components": [{"type": "GameManager", "levelNo": "zero"}]}]})";
  // RunGame appends to `out`, so the first run's text must go.
  out.clear();
  EXPECT_NE(RunGame("--check-assets", bad.string(), out), 0) << out;
  // A nonzero code could also mean the game never started (-1), so the message is checked as well.
  EXPECT_NE(out.find("Broken.json: object \"GameManager\": GameManager.levelNo: expected int"), std::string::npos)
      << out;
  fs::remove_all(bad);
}

TEST_F(PlayAllMissionsTest, TheAssetCheckReportsUnreadableValuesInsteadOfAborting) {
  namespace fs = std::filesystem;
  fs::path bad = fs::temp_directory_path() / ("check_values_" + std::to_string(::getpid()));
  fs::create_directories(bad / "scenes");
  fs::create_directories(bad / "prefabs");
  struct File {
    const char* path;
    const char* text;
    const char* message;  // empty for a file that checks clean
  };
  // Leaf.json is valid and serves as the child that Named.json and Override.json nest, hence
  // "Box/Leaf" and "Pair/Leaf" in their messages. 1e400 exceeds the range of a double, and
  // 4294967297 is 2^32 + 1, which would become 1 if cut to 32 bits.
  const File files[] = {
      {"scenes/Huge.json", R"({"objects": [{"name": "Cam", "position": [0, 1e400, 0]}]})",
       "Huge.json: object \"Cam\": position: the number 1e400 is too large"},
      {"prefabs/Leaf.json", R"({"object": {"name": "Leaf"}})", ""},
      {"prefabs/Named.json", R"({"object": {"name": "Box", "children": [{"prefab": "prefabs/Leaf.json", "name": 7}]}})",
       "Named.json: object \"Box/Leaf\": name: expected text, got number"},
      {"prefabs/Override.json",
       R"({"object": {"name": "Pair", "children": [{"prefab": "prefabs/Leaf.json", "overrides": [{"path": null}]}]}})",
       "Override.json: object \"Pair/Leaf\": override path: expected object path text, got null"},
      {"prefabs/Paint.json",
       R"({"object": {"name": "Paint", "components": [{"type": "MeshRenderer", "material": {"name": 5}},
                                                      {"type": "SpriteRenderer", "sprite": {"texture": "x.png", "pivot": ["a", 0]}}]}})",
       "Paint.json: object \"Paint\": MeshRenderer.material: name: expected text, got number"},
      {"prefabs/Shape.json",
       R"({"object": {"name": "Shape", "components": [{"type": "MeshRenderer", "mesh": 4294967297}]}})",
       "Shape.json: object \"Shape\": MeshRenderer.mesh: expected"},
  };
  for (const File& f : files) std::ofstream(bad / f.path) << f.text;
  std::string out;
  // The asset check's own failure code, not an abort.
  EXPECT_EQ(RunGame("--check-assets", bad.string(), out), app::GameApp::kAssetErrors) << out;
  for (const File& f : files) {
    if (*f.message) {
      EXPECT_NE(out.find(f.message), std::string::npos) << out;
    }
  }
  // Paint.json holds two errors but its row has room for one message, so the second is checked
  // here.
  EXPECT_NE(out.find("SpriteRenderer.sprite: pivot: expected Vec2"), std::string::npos) << out;
  // Two from Paint.json and one each from Huge, Named, Override and Shape; a complaint about
  // Leaf.json would raise the total.
  EXPECT_NE(out.find("6 error(s)"), std::string::npos) << out;
  fs::remove_all(bad);
}

}  // namespace
