/*
 * Plays a mission with its solution track in a private engine and saves the drawn shapes, frame by
 * frame, as a JSON hint clip. RecordCommand turns its argument into missions and calls Record for
 * each, which runs the autoplay, captures shapes through a recorder object and writes them out
 * through Frames. Each clip carries a digest of the track it was played from, so a clip can be
 * matched to its track. Nothing is written unless the track wins.
 */
#include "app/HintRecorder.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/Autoplay.h"
#include "game/GameManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneData.h"
#include "platform/engine/TextFile.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/ui/UISystem.h"
#include "platform/video/VideoRecorder.h"

namespace fs = std::filesystem;

std::string HintRecorder::ClipName(int mission) {
  // Single-digit missions are zero-padded: mission 7 gives hints/mission_07.json.
  char name[40];
  std::snprintf(name, sizeof name, "hints/mission_%02d.json", mission);
  return name;
}

std::string HintRecorder::HintPath(int mission) { return engine::Assets().Resolve(ClipName(mission)); }

std::string HintRecorder::Digest(const std::string& text) {
  // Each byte is mixed in by xor, then a multiply that wraps modulo 2^64, so byte order matters.
  // Empty text still yields 16 hex digits, never an empty string.
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return hex;
}

std::string HintRecorder::TrackDigest(int mission) {
  std::ifstream in(Autoplay::TrackPath(mission), std::ios::binary);
  // Empty means the track could not be opened; an empty track file still gets a digest. Record
  // relies on this difference.
  if (!in) return {};
  std::stringstream text;
  text << in.rdbuf();
  return Digest(text.str());
}

namespace {

// Three decimals are a tenth of a pixel of the hint's picture: enough, and a
// third of the file.
double Round3(float v) { return std::round(double(v) * 1000.0) / 1000.0; }

nlohmann::json Frames(const video::VideoClip& clip) {
  nlohmann::json frames = nlohmann::json::array();
  // Shape sizes are fractions of the picture, so clip.width must be set before this runs. At a
  // width of 400 the limit is 0.00125; a shape is dropped only when both sides are below it, so
  // long thin ones stay.
  const float minSize = 0.5f / float(clip.width);  // under half a pixel: not drawn
  for (const auto& f : clip.replay) {
    nlohmann::json shapes = nlohmann::json::array();
    for (const video::ReplayShape& s : f) {
      if (s.w < minSize && s.h < minSize) continue;
      // Wholly outside the picture.
      if (s.x + s.w / 2 < 0 || s.x - s.w / 2 > 1 || s.y + s.h / 2 < 0 || s.y - s.h / 2 > 1) continue;
      shapes.push_back({{"shape", s.circle ? "circle" : "box"},
                        {"x", Round3(s.x)},
                        {"y", Round3(s.y)},
                        {"w", Round3(s.w)},
                        {"h", Round3(s.h)},
                        {"color", {Round3(s.color.r), Round3(s.color.g), Round3(s.color.b)}}});
    }
    // A frame with no visible shapes is still added, as an empty list, so a frame's index keeps
    // matching its time at the clip's fps.
    frames.push_back(std::move(shapes));
  }
  return frames;
}

}  // namespace

bool HintRecorder::Record(int mission, const std::string& outPath, std::string& error, int* frameCount) {
  const std::string digest = TrackDigest(mission);
  if (digest.empty()) {
    error = "mission " + std::to_string(mission) + ": no solution track at " + Autoplay::TrackPath(mission);
    return false;
  }
  render::Screen::Reset();
  engine::EngineConfig config;  // a fresh in-memory store and the default seed: every recording plays alike
  engine::Engine e(config);
  e.prefs().SetInt("TempLevelNo", mission);
  e.prefs().SetInt("LevelNo", mission);
  e.prefs().SetInt("CurrentCharacter", 0);
  // The hint shows the stage as it plays, without the first-mission help panels.
  e.prefs().SetInt("TutorialForLevel", 1);
  // The mission lines of the autoplay are not the command's output.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> quiet(std::fopen("/dev/null", "w"), &std::fclose);
  Autoplay autoplay(1, 60, quiet ? quiet.get() : stdout);
  auto renderer = std::make_unique<render::Renderer>();
  e.AdoptSubsystem(std::make_unique<input::InputSystem>(&autoplay));
  // The UI takes the raw renderer pointer, so this must come before the move below empties the
  // unique_ptr.
  e.AdoptSubsystem(std::make_unique<ui::UISystem>(renderer.get()));
  e.AdoptSubsystem(std::move(renderer));
  e.AddSubsystem(&autoplay);
  e.LoadSceneAsync("GamePlay Puppet");

  video::VideoRecorder* recorder = nullptr;
  double wonAt = -1;
  // At most 5400 frames, so a run that neither wins nor fails still ends.
  for (int i = 0; i < 60 * 90; ++i) {
    e.Frame();
    // Recording starts once the mission exists, so the frames spent loading stay out of the clip.
    if (!recorder && GameManager::Instance && GameManager::Instance->currentMission) {
      engine::Object* o = e.CreateObject("HintRecorder");
      recorder = o->AddComponent<video::VideoRecorder>();
      recorder->frameRate = kFrameRate;
      recorder->maxSeconds = 80;
      // The finger, where the track presses: a white disc with a dark centre.
      recorder->overlay = [](std::vector<video::ReplayShape>& shapes) {
        if (!input::Input::GetMouseButton(0)) return;
        const engine::Vec2 p = input::Input::mousePosition();
        const float x = p.x / float(render::Screen::width()), y = p.y / float(render::Screen::height());
        // Width and height are fractions of different lengths, so the height is scaled by the
        // aspect to keep the discs round: at 1280x720, 0.05 of the width and 0.089 of the height
        // are both 64 pixels.
        const float aspect = float(render::Screen::width()) / float(render::Screen::height());
        video::ReplayShape ring{true, x, y, 0.05f, 0.05f * aspect, engine::Color{1, 1, 1, 1}};
        video::ReplayShape dot{true, x, y, 0.02f, 0.02f * aspect, engine::Color{0.16f, 0.13f, 0.3f, 1}};
        shapes.push_back(ring);
        shapes.push_back(dot);
      };
      recorder->StartRecording();
    }
    // The time of the win is taken once; the loop then runs on for kAfterWin so the clip shows the
    // outcome. A failed autoplay stops it at once.
    if (wonAt < 0 && !autoplay.won().empty()) wonAt = e.realTime();
    if (wonAt >= 0 && e.realTime() - wonAt >= kAfterWin) break;
    if (autoplay.finished() && autoplay.exitCode() != 0) break;
  }
  // The autoplay is a local declared after the engine and so destroyed first; the engine's
  // subsystem list must not keep its pointer.
  e.RemoveSubsystem(&autoplay);
  if (!recorder || wonAt < 0) {
    error = "mission " + std::to_string(mission) + ": its track did not win, so there is no hint to record";
    return false;
  }
  video::VideoClipRef clip = recorder->StopRecording();
  // The height follows the screen's proportions. Both are set before Frames reads the clip.
  clip->width = kWidth;
  clip->height = int(std::round(float(kWidth) * float(render::Screen::height()) / float(render::Screen::width())));
  const nlohmann::json file = {{"fps", kFrameRate},  {"width", clip->width}, {"height", clip->height},
                               {"mission", mission}, {"track", digest},      {"frames", Frames(*clip)}};
  // The error code keeps a failed folder creation from throwing; the file then fails to open and
  // the check below reports it.
  std::error_code ec;
  fs::create_directories(fs::path(outPath).parent_path(), ec);
  std::ofstream out(outPath, std::ios::binary);
  out << file.dump() << "\n";
  if (!out) {
    error = "cannot write " + outPath;
    return false;
  }
  if (frameCount) *frameCount = clip->frameCount();
  return true;
}

int HintRecorder::RecordCommand(const std::string& which, std::FILE* out) {
  std::vector<int> missions;
  if (which == "all") {
    for (int m = 0; m < GameManager::kMissionCount; ++m) missions.push_back(m);
  } else {
    // Anything but "all" must start with a number, since std::stoi throws otherwise.
    missions.push_back(std::stoi(which));
  }
  // One failed mission does not stop the others; it only makes the result 1.
  int failed = 0;
  for (int m : missions) {
    std::string error;
    int frames = 0;
    const std::string path = HintPath(m);
    if (Record(m, path, error, &frames)) {
      std::fprintf(out, "hint of mission %d: %d frames written to %s\n", m, frames, path.c_str());
    } else {
      std::fprintf(out, "hint of mission %d not recorded: %s\n", m, error.c_str());
      ++failed;
    }
    std::fflush(out);
  }
  return failed == 0 ? 0 : 1;
}
