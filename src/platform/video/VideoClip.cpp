/*
 * Loads, saves and draws clips held either as textures or as lists of shapes. Load picks the kind
 * from the resolved path: a folder, a .json replay, or a single picture, with a placeholder for
 * what it cannot use. Counting and drawing look at `frames` first and turn to `replay` only when
 * that is empty. The field traits read a clip through Load and write back its name, so the name
 * has to stay the path it was loaded from.
 */
#include "platform/video/VideoClip.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/engine/AssetService.h"
#include "platform/engine/Log.h"

namespace video {

namespace fs = std::filesystem;

VideoClipRef VideoClip::FromFrames(std::string name, std::vector<render::TextureRef> frames, float frameRate) {
  auto c = std::make_shared<VideoClip>();
  c->name = std::move(name);
  c->frames = std::move(frames);
  // A rate of zero or below falls back to 30, which keeps length() from being zero for a clip that
  // has frames.
  c->frameRate = frameRate > 0 ? frameRate : 30;
  if (!c->frames.empty() && c->frames[0]) {
    c->width = c->frames[0]->width;
    c->height = c->frames[0]->height;
  }
  return c;
}

// The picture size stays at its default here; Load and VideoRecorder::StopRecording set it on the
// returned clip.
VideoClipRef VideoClip::FromReplay(std::string name, std::vector<std::vector<ReplayShape>> replay, float frameRate) {
  auto c = std::make_shared<VideoClip>();
  c->name = std::move(name);
  c->replay = std::move(replay);
  c->frameRate = frameRate > 0 ? frameRate : 30;
  return c;
}

namespace {
VideoClipRef Placeholder(const std::string& path) {
  // One frame at rate 1 makes a clip one second long.
  auto c = VideoClip::FromFrames(path, {render::Texture::Placeholder()}, 1);
  c->placeholder = true;
  return c;
}
}  // namespace

VideoClipRef VideoClip::Load(const std::string& path) {
  std::string refused;
  const std::string file = engine::Assets().Resolve(path, refused);
  if (file.empty()) {
    engine::Log::Error("video clip " + path + " cannot be read (" + refused + "); showing a placeholder");
    return Placeholder(path);
  }
  std::error_code ec;
  // The error_code overload makes a failed lookup read as "not a directory" instead of throwing.
  if (fs::is_directory(file, ec)) {
    std::vector<fs::path> images;
    for (const auto& e : fs::directory_iterator(file, ec))
      if (e.path().extension() == ".png" || e.path().extension() == ".jpg") images.push_back(e.path());
    // Directory order is unspecified, so the paths are sorted as text. Numbers need leading zeros:
    // 0002.png comes before 0010.png, but 10.png would come before 2.png.
    std::sort(images.begin(), images.end());
    if (images.empty()) {
      engine::Log::Error("video clip " + path + " holds no frames; showing a placeholder");
      return Placeholder(path);
    }
    std::vector<render::TextureRef> frames;
    frames.reserve(images.size());
    for (const auto& p : images) frames.push_back(render::Texture::Load(p.string()));
    return FromFrames(path, std::move(frames), 30);
  }
  if (fs::path(file).extension() == ".json") {
    std::ifstream in(file, std::ios::binary);
    // Stands as the reason when the stream does not open; otherwise Parse replaces it when it
    // refuses the text.
    std::string error = file + ": cannot be opened";
    std::optional<ReplayFile> replay;
    if (in) {
      std::stringstream text;
      text << in.rdbuf();
      replay = ReplayFile::Parse(text.str(), file, error);
    }
    if (!replay) {
      engine::Log::Error("video clip " + path + " is not a readable replay (" + error + "); showing a placeholder");
      return Placeholder(path);
    }
    auto c = FromReplay(path, std::move(replay->frames), replay->frameRate);
    c->width = replay->width;
    c->height = replay->height;
    return c;
  }
  if (fs::exists(file, ec)) return FromFrames(path, {render::Texture::Load(path)}, 1);
  engine::Log::Error("video clip " + path + " not found; showing a placeholder");
  return Placeholder(path);
}

// Uses the keys that ReplayFile::Parse reads. Alpha is left out, since Parse sets it to 1.
bool VideoClip::SaveReplay(const std::string& path) const {
  nlohmann::json frameList = nlohmann::json::array();
  for (const auto& f : replay) {
    nlohmann::json shapes = nlohmann::json::array();
    for (const ReplayShape& s : f)
      shapes.push_back({{"shape", s.circle ? "circle" : "box"},
                        {"x", s.x},
                        {"y", s.y},
                        {"w", s.w},
                        {"h", s.h},
                        {"color", {s.color.r, s.color.g, s.color.b}}});
    frameList.push_back(shapes);
  }
  std::ofstream out(path);
  out << nlohmann::json{{"fps", frameRate}, {"width", width}, {"height", height}, {"frames", frameList}}.dump();
  return bool(out);
}

int VideoClip::frameCount() const { return int(frames.empty() ? replay.size() : frames.size()); }

void VideoClip::RenderFrame(int index, render::Texture& target) const {
  if (!frames.empty()) {
    // An index out of range shows the nearest end: -1 gives the first frame, and one past the end
    // gives the last.
    const render::TextureRef& f = frames[std::size_t(std::clamp(index, 0, int(frames.size()) - 1))];
    // A null texture leaves the target's picture as it was.
    if (f) {
      target.width = f->width;
      target.height = f->height;
      target.pixels = f->pixels;
    }
    ++target.version;
    return;
  }
  if (target.width != width || target.height != height) {
    target.width = width;
    target.height = height;
    target.pixels.assign(std::size_t(width) * height * 4, 0);
  }
  // The target is reused between frames, so the background must cover the previous picture before
  // shapes are drawn.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) target.SetPixel(x, y, background);
  if (!replay.empty()) {
    for (const ReplayShape& s : replay[std::size_t(std::clamp(index, 0, int(replay.size()) - 1))]) {
      const float cx = s.x * float(width), cy = s.y * float(height);
      // Half sizes in pixels, at least 0.5 so that the division below cannot be by zero. With
      // width 256, x 0.5 and w 0.1, cx is 128 and hw is 12.8, giving columns 115 to 140.
      const float hw = std::max(0.5f, s.w * float(width) * 0.5f), hh = std::max(0.5f, s.h * float(height) * 0.5f);
      const int x0 = std::max(0, int(cx - hw)), x1 = std::min(width - 1, int(cx + hw));
      const int y0 = std::max(0, int(cy - hh)), y1 = std::min(height - 1, int(cy + hh));
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
          // Measures from the pixel's centre in units of the half sizes, so a "circle" with
          // unequal sides comes out as an ellipse. Later shapes in the list paint over earlier
          // ones.
          const float dx = (float(x) + 0.5f - cx) / hw, dy = (float(y) + 0.5f - cy) / hh;
          if (!s.circle || dx * dx + dy * dy <= 1) target.SetPixel(x, y, s.color);
        }
    }
  }
  ++target.version;
}

}  // namespace video

namespace engine {

// Returns an empty text on success. A well-formed path whose clip cannot be loaded still succeeds,
// because Load supplies a placeholder.
std::string FieldTraits<video::VideoClipRef>::Read(const nlohmann::json& v, video::VideoClipRef& out, RefResolver&) {
  if (v.is_null()) {
    out.reset();
    return {};
  }
  if (!v.is_string()) return TypeError("video clip path", v);
  if (std::string why = AssetService::CheckName(v.get<std::string>()); !why.empty()) return why;
  out = video::VideoClip::Load(v.get<std::string>());
  return {};
}

nlohmann::json FieldTraits<video::VideoClipRef>::Write(const video::VideoClipRef& c) {
  // A placeholder carries the requested path as its name, so writing the data back keeps that
  // path.
  return c ? nlohmann::json(c->name) : nlohmann::json(nullptr);
}

}  // namespace engine
