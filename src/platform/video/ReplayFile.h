#pragma once
// The stored form of a recorded replay (see VideoClip.h):
//   {"fps": 30, "width": 256, "height": 256,
//    "frames": [[{"shape": "circle", "x": .5, "y": .5, "w": .1, "h": .1, "color": [r, g, b]}, ...], ...]}
// Every key but "frames" is optional. A value of the wrong kind refuses the whole
// file with one error naming the file, the frame, the shape and the key.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"

namespace video {

struct ReplayShape {
  bool circle = true;
  float x = 0, y = 0, w = 0, h = 0;  // centre and size, 0..1 of the frame
  engine::Color color;
};

struct ReplayFile {
  float frameRate = 30;
  int width = 256, height = 256;  // kept within kMinSize..kMaxSize
  std::vector<std::vector<ReplayShape>> frames;

  static constexpr int kMinSize = 8, kMaxSize = 2048;

  // Reads replay text; `source` names it in errors ("<source>: frame 2, shape 0:
  // \"x\": expected a number, got string"). Nothing when the text is refused.
  static std::optional<ReplayFile> Parse(std::string_view text, const std::string& source, std::string& error);
};

}  // namespace video
