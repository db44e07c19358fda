// Fuzz target: the replay file reader. Any text must give a replay with finite
// shapes and a picture size within bounds, or one error naming the file.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/video/ReplayFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto replay = video::ReplayFile::Parse(text, "fuzz.json", error);
  if (!replay) {
    if (error.rfind("fuzz.json: ", 0) != 0) std::abort();
    return 0;
  }
  using video::ReplayFile;
  if (replay->width < ReplayFile::kMinSize || replay->width > ReplayFile::kMaxSize ||
      replay->height < ReplayFile::kMinSize || replay->height > ReplayFile::kMaxSize ||
      !std::isfinite(replay->frameRate))
    std::abort();
  for (const auto& frame : replay->frames)
    for (const video::ReplayShape& s : frame)
      if (!std::isfinite(s.x) || !std::isfinite(s.y) || !std::isfinite(s.w) || !std::isfinite(s.h) ||
          !std::isfinite(s.color.r) || !std::isfinite(s.color.g) || !std::isfinite(s.color.b))
        std::abort();
  return 0;
}
