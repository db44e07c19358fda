#pragma once
// A short video: frames at a frame rate. Two kinds:
//  - a frame sequence: numbered images in a folder ("videos/hint0/" holding
//    0000.png, 0001.png, ...), or one image shown still;
//  - a recorded replay: per frame, a list of coloured shapes (circles and
//    boxes in 0..1 view coordinates) drawn into the frame on playback. Replays
//    are made by VideoRecorder from a running scene, and stored as JSON
//    ({"fps": 30, "width": 256, "height": 256, "frames": [[{"shape": "circle",
//    "x": .5, "y": .5, "w": .1, "h": .1, "color": [r, g, b]}, ...], ...]}).
//
// In scene data a clip is a path text: a folder for a frame sequence, a .json
// file for a replay (read by ReplayFile). A missing or refused clip logs one
// line and plays a placeholder frame.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/FieldTraits.h"
#include "platform/engine/Math.h"
#include "platform/render/Texture.h"
#include "platform/video/ReplayFile.h"

namespace video {

class VideoClip;
using VideoClipRef = std::shared_ptr<VideoClip>;

class VideoClip {
 public:
  std::string name;
  float frameRate = 30;
  // Frame sequence (empty for replays).
  std::vector<render::TextureRef> frames;
  // Replay frames (empty for sequences) and their picture size.
  std::vector<std::vector<ReplayShape>> replay;
  int width = 256, height = 256;
  engine::Color background{0.9f, 0.92f, 0.95f, 1};
  bool placeholder = false;

  static VideoClipRef Load(const std::string& path);
  static VideoClipRef FromFrames(std::string name, std::vector<render::TextureRef> frames, float frameRate);
  static VideoClipRef FromReplay(std::string name, std::vector<std::vector<ReplayShape>> replay, float frameRate);
  // Writes a replay clip as JSON; false when the file cannot be written.
  bool SaveReplay(const std::string& path) const;

  int frameCount() const;
  float length() const { return frameRate > 0 ? float(frameCount()) / frameRate : 0; }
  // Draws frame `index` into `target` (resized to the clip's size as needed).
  void RenderFrame(int index, render::Texture& target) const;
};

}  // namespace video

namespace engine {
template <>
struct FieldTraits<video::VideoClipRef> {
  static const char* Name() { return "video clip (folder or replay .json path)"; }
  static std::string Read(const nlohmann::json& v, video::VideoClipRef& out, RefResolver&);
  static nlohmann::json Write(const video::VideoClipRef& c);
  // Lists of clips (one per mission) use the generic list traits.
};
}  // namespace engine
