#pragma once
// Where content files are found: an absolute path as is; otherwise under the
// RG_ASSETS folder, then ./assets, then an assets folder beside or above the
// running program (build/ragdoll_game finds the source tree's assets/).
#include <string>

namespace render {

class Assets {
 public:
  // The first existing file for `path`; `path` unchanged when none exists.
  static std::string Resolve(const std::string& path);
};

}  // namespace render
