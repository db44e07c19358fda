// Video: a player showing a clip's frames in a UI image on real time, replays
// recorded from a scene and saved, and clips that fail to load.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Image.h"
#include "platform/video/VideoPlayer.h"
#include "platform/video/VideoRecorder.h"
#include "support/RenderFixture.h"

using engine::Color;
using video::ReplayShape;
using video::VideoClip;
using video::VideoPlayer;

namespace {

class VideoTest : public testing_support::RenderFixture {
 protected:
  // The colour at the centre of the picture the image shows.
  Color Centre(ui::Image* img) {
    // The image must already have a sprite with a texture, so call this only after the player has
    // started showing a clip.
    const auto& t = *img->sprite->texture;
    return t.Pixel(t.width / 2, t.height / 2);
  }
};

TEST_F(VideoTest, PlayerShowsFramesOnRealTimeAndStops) {
  const Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
  // Two frames at 10 per second last 0.1 s each. Each holds one shape in the middle of the
  // picture, so the centre pixel alone tells which frame is shown.
  auto clip = VideoClip::FromReplay(
      "hint", {{ReplayShape{false, 0.5f, 0.5f, 0.5f, 0.5f, red}}, {ReplayShape{true, 0.5f, 0.5f, 0.5f, 0.5f, blue}}},
      10);
  engine::Object* panel = Create("Hint");
  auto* img = panel->AddComponent<ui::Image>();
  auto* player = panel->AddComponent<VideoPlayer>();
  // Without looping the clip can run out, which the isPlaying check below relies on.
  player->isLooping = false;
  player->SetClip(clip);
  player->Play();
  // No frame has run since Play, so Play itself must put the first picture in the image.
  ASSERT_TRUE(img->sprite);
  EXPECT_EQ(Centre(img), red);
  // The game is paused (time scale 0) while a hint plays: the video goes on.
  engine::Time::SetTimeScale(0);
  Seconds(0.12f);
  // 0.12 s at 10 frames per second is 1.2 frames, so the second frame (index 1) is showing.
  EXPECT_EQ(player->frame(), 1);
  EXPECT_EQ(Centre(img), blue);
  Seconds(0.2f);
  // 0.32 s have now passed, beyond the clip's 0.2 s, so playback has ended by itself.
  EXPECT_FALSE(player->isPlaying());
  // The time scale is global and would otherwise stay at 0 for whatever runs next.
  engine::Time::SetTimeScale(1);
  player->Stop();
  EXPECT_EQ(player->time(), 0);
  player->Play();
  // Stop took the time back to 0, so playing again starts from the red frame and not from the blue
  // one where it ended.
  EXPECT_EQ(Centre(img), red);
}

TEST_F(VideoTest, RecordedReplaySavesAndLoadsBack) {
  MakeCamera(true, {0, 0, -10});
  engine::Object* box = Create("Box");
  auto* r = box->AddComponent<render::MeshRenderer>();
  r->material = render::Material::Create("red", {1, 0, 0, 1});
  auto* rec = Create("Recorder")->AddComponent<video::VideoRecorder>();
  rec->frameRate = 30;
  rec->StartRecording();
  for (int i = 0; i < 10; ++i) {
    box->SetPosition({float(i) * 0.3f, 0, 0});
    Frames(1);
  }
  auto clip = rec->StopRecording();
  // The recorder samples at its own rate, so ten frames of the game need not give ten pictures.
  // Four are enough for the indexes used below.
  ASSERT_GE(clip->frameCount(), 4);
  ASSERT_EQ(clip->replay[0].size(), 1u);
  EXPECT_EQ(clip->replay[0][0].color, (Color{1, 0, 0, 1}));
  EXPECT_GT(clip->replay.back()[0].x, clip->replay[0][0].x);  // the box moved right

  const std::string path = (std::filesystem::temp_directory_path() / "rg_replay_test.json").string();
  ASSERT_TRUE(clip->SaveReplay(path));
  auto back = VideoClip::Load(path);
  // The clip is already in memory, so the file can go before the checks, and a failed one leaves
  // nothing behind.
  std::filesystem::remove(path);
  EXPECT_FALSE(back->placeholder);
  // The counts must match before index 2 is read from both clips.
  ASSERT_EQ(back->frameCount(), clip->frameCount());
  // Positions pass through text on the way to the file and back, hence the small tolerance.
  EXPECT_NEAR(back->replay[2][0].x, clip->replay[2][0].x, 1e-5f);
  EXPECT_EQ(back->width, clip->width);
}

TEST_F(VideoTest, ReplayFilesWithBadValuesLogOneErrorNamingTheFieldAndShowAPlaceholder) {
  namespace fs = std::filesystem;
  // The process id keeps test runs at the same time out of each other's directory.
  const fs::path dir = fs::temp_directory_path() / ("rg_replay_bad_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  struct Case {
    const char* why;
    const char* text;
    const char* message;
  };
  // Each message names the frame, the shape and the field, counting from 0. In the "text x" case
  // the first frame is empty but valid, so the error must name frame 1.
  const Case cases[] = {
      {"numeric shape", R"({"frames": [[{"shape": 1, "x": 0.5}]]})",
       "frame 0, shape 0: \"shape\": expected text (circle or box), got number"},
      {"text x", R"({"frames": [[], [{"shape": "box", "x": "0.5"}]]})",
       "frame 1, shape 0: \"x\": expected a finite number, got string"},
      {"text colour element", R"({"frames": [[{"color": ["red", 0, 0]}]]})",
       "frame 0, shape 0: \"color\": element 0: expected a number, got string"},
      {"colour as text", R"({"frames": [[{}, {"color": "red"}]]})",
       "frame 0, shape 1: \"color\": expected [r, g, b], got string"},
      {"x beyond a float", R"({"frames": [[{"x": 1e300}]]})", "frame 0, shape 0: \"x\": expected a finite number"},
      {"shape not an object", R"({"frames": [[3]]})", "frame 0, shape 0: expected a shape object, got number"},
      {"frame not a list", R"({"frames": [{"x": 0}]})", "frame 0: expected a list of shapes, got object"},
      {"text width", R"({"width": "wide", "frames": []})", "\"width\": expected a number, got string"},
      {"text fps", R"({"fps": "fast", "frames": []})", "\"fps\": expected a finite number, got string"},
      {"number too large for a double", R"({"frames": [[{"x": 1e400}]]})", "not valid JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Each case reuses the same file name, so earlier lines must go for the count to cover this
    // case alone.
    engine::Log::ClearLines();
    const fs::path file = dir / "bad.json";
    // The unnamed stream closes at the end of this statement, so the file is complete before Load
    // opens it.
    std::ofstream(file) << c.text;
    auto clip = VideoClip::Load(file.string());
    EXPECT_TRUE(clip->placeholder);
    EXPECT_EQ(engine::Log::Count(file.string() + ": " + c.message), 1)
        << (engine::Log::Lines().empty() ? std::string("nothing logged") : engine::Log::Lines().back().text);
  }
  // Sizes are kept within bounds rather than refused.
  std::ofstream(dir / "wide.json") << R"({"width": 1e300, "height": -5, "frames": [[{"x": 0.5}]]})";
  auto wide = VideoClip::Load((dir / "wide.json").string());
  EXPECT_FALSE(wide->placeholder);
  // 1e300 is brought down to the largest size and -5 up to the smallest, whereas the same 1e300 as
  // a shape's x above is refused.
  EXPECT_EQ(wide->width, video::ReplayFile::kMaxSize);
  EXPECT_EQ(wide->height, video::ReplayFile::kMinSize);
  fs::remove_all(dir);
}

TEST_F(VideoTest, MissingClipLogsAndShowsAPlaceholder) {
  auto clip = VideoClip::Load("videos/no-such-hint");
  EXPECT_TRUE(clip->placeholder);
  // A failed load still gives a clip with one frame, so the player needs no special case and the
  // image gets a real texture.
  EXPECT_EQ(clip->frameCount(), 1);
  EXPECT_EQ(engine::Log::Count("no-such-hint"), 1);
  engine::Object* panel = Create("Hint");
  auto* img = panel->AddComponent<ui::Image>();
  auto* player = panel->AddComponent<VideoPlayer>();
  player->SetClip(clip);
  player->Play();
  Frames(3);
  ASSERT_TRUE(img->sprite);
  EXPECT_GT(img->sprite->texture->width, 0);
}

}  // namespace
