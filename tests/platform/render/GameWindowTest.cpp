// The game program run as a process: its flags, clear failures on bad input, a
// headless run, and a real window under a virtual X server: screenshot content,
// a synthetic click on the demo's button and a drag of the finger marker.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/render/Texture.h"

namespace fs = std::filesystem;

namespace {

struct Result {
  int code = -1;
  std::string output;
};

// Runs a shell command, bounded by `timeout`, with its output captured.
Result RunShell(const std::string& command) {
  Result r;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  while (std::size_t n = fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
  const int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

class GameWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("rg_game_test_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  Result Game(const std::string& args) {
    return RunShell("timeout 60 " + std::string(RG_GAME_EXE) + " --data-dir " + (dir_ / "data").string() + " " + args);
  }
  std::string Write(const std::string& name, const std::string& text) {
    const fs::path p = dir_ / name;
    std::ofstream(p) << text;
    return p.string();
  }
  fs::path dir_;
};

TEST_F(GameWindowTest, BadInputGivesOneClearMessageAndAnError) {
  const std::string badScript = Write("bad.txt", "0.1 down 10 10\n0.2 jump 3 4\n");
  struct Row {
    const char* why;
    std::string args;
    const char* message;
  };
  const Row rows[] = {
      {"unknown flag", "--headless --bogus", "unknown flag --bogus"},
      {"frame count that is not a number", "--headless --frames ten", "--frames"},
      {"missing input script", "--headless --script " + (dir_ / "none.txt").string(), "cannot read input script"},
      {"input script with a bad line names the line", "--headless --script " + badScript, "bad.txt:2"},
      {"a scene that does not exist", "--headless --scene Nowhere", "no scene named \"Nowhere\""},
      {"screenshot without a window", "--headless --frames 2 --screenshot " + (dir_ / "s.png").string(),
       "headless runs draw nothing"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    const Result res = Game(r.args);
    EXPECT_NE(res.code, 0);
    EXPECT_NE(res.output.find(r.message), std::string::npos) << res.output;
    EXPECT_EQ(res.output.find("Segmentation"), std::string::npos);
  }
  // A data folder that cannot be written (a file stands where the folder should be).
  Write("blocked", "x");
  const Result res = RunShell("timeout 60 " + std::string(RG_GAME_EXE) + " --headless --frames 2 --data-dir " +
                              (dir_ / "blocked" / "sub").string());
  EXPECT_NE(res.code, 0);
  EXPECT_NE(res.output.find("data folder"), std::string::npos) << res.output;
}

TEST_F(GameWindowTest, HeadlessRunKeepsItsSettingsInTheDataFolder) {
  const std::string log = (dir_ / "game.log").string();
  const Result res = Game("--headless --scene Demo --frames 30 --seed 7 --log-file " + log);
  ASSERT_EQ(res.code, 0) << res.output;
  EXPECT_TRUE(fs::exists(dir_ / "data" / "settings.db"));
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("first scene: Demo"), std::string::npos);
  EXPECT_NE(text.str().find("ran 30 frames"), std::string::npos);
}

TEST_F(GameWindowTest, AutoplayWithAScreenshotPlaysTheTrackInAWindow) {
  if (RunShell("command -v xvfb-run").code != 0)
    GTEST_SKIP() << "xvfb-run is not installed: no virtual display for the window test";
  const std::string png = (dir_ / "track.png").string();
  // Mission 26's track wins in about two seconds; the run ends once the next
  // mission starts. A small, plain window keeps the frames cheap.
  const Result res = RunShell(
      "SDL_AUDIODRIVER=dummy timeout 120 xvfb-run -a -n 96 -s '-screen 0 1280x720x24' " + std::string(RG_GAME_EXE) +
      " --autoplay 1 --mission 26 --consent accept --window 320x180 --quality low --frames 1200 --screenshot " + png +
      " --data-dir " + (dir_ / "data").string());
  ASSERT_EQ(res.code, 0) << res.output;
  EXPECT_NE(res.output.find("mission 26 won in "), std::string::npos) << res.output;
  EXPECT_NE(res.output.find("autoplay: 1 of 1 mission(s) won"), std::string::npos) << res.output;
  const render::TextureRef shot = render::Texture::Load(png);
  ASSERT_FALSE(shot->placeholder) << "the window's last frame was written";
  EXPECT_EQ(shot->width, 320);
}

TEST_F(GameWindowTest, WindowShowsTheSceneAndTakesClicksAndDrags) {
  if (RunShell("command -v xvfb-run").code != 0)
    GTEST_SKIP() << "xvfb-run is not installed: no virtual display for the window test";
  // Click the demo's button (bottom-right), then drag to (300, 200) and hold there.
  const std::string script = Write("input.txt",
                                   "0.50 down 1128 68\n0.60 up 1128 68\n"
                                   "1.00 down 900 300\n1.20 move 600 250\n1.40 move 300 200\n");
  const std::string png = (dir_ / "shot.png").string();
  const std::string log = (dir_ / "game.log").string();
  const Result res = RunShell("SDL_AUDIODRIVER=dummy timeout 90 xvfb-run -a -n 97 -s '-screen 0 1400x900x24' " +
                              std::string(RG_GAME_EXE) + " --scene Demo --frames 100 --screenshot " + png +
                              " --script " + script + " --log-file " + log + " --data-dir " + (dir_ / "data").string());
  ASSERT_EQ(res.code, 0) << res.output;
  const render::TextureRef shot = render::Texture::Load(png);
  ASSERT_FALSE(shot->placeholder);
  ASSERT_EQ(shot->width, 1280);
  ASSERT_EQ(shot->height, 720);

  // A real picture: many distinct colours.
  std::set<std::uint32_t> colours;
  for (int y = 0; y < shot->height; y += 4)
    for (int x = 0; x < shot->width; x += 4) {
      const auto c = shot->Pixel(x, y);
      colours.insert((std::uint32_t(c.r * 31) << 10) | (std::uint32_t(c.g * 31) << 5) | std::uint32_t(c.b * 31));
    }
  EXPECT_GT(colours.size(), 50u);

  // The floor's warm wood across the middle band (pixels counted from the bottom).
  const auto floor = shot->Pixel(640, 250);
  EXPECT_GT(floor.r, floor.b + 0.15f) << "floor colour " << floor.r << "," << floor.g << "," << floor.b;
  // The orange button at the bottom right, the sky-blue background at the top left.
  const auto button = shot->Pixel(1060, 50);
  EXPECT_GT(button.r, 0.85f);
  EXPECT_LT(button.b, 0.4f);
  const auto sky = shot->Pixel(20, 700);
  EXPECT_GT(sky.b, sky.r);

  // The click on the button called its operation: a fifth shape dropped.
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("demo: dropped shape 5"), std::string::npos) << text.str();
  // The drag left the (near-white) finger marker where the pointer is held.
  const auto marker = shot->Pixel(300, 200);
  EXPECT_GT(std::min({marker.r, marker.g, marker.b}), 0.8f) << marker.r << "," << marker.g << "," << marker.b;
  const auto beside = shot->Pixel(300, 260);
  EXPECT_LT(std::min({beside.r, beside.g, beside.b}), 0.8f);
}

}  // namespace
