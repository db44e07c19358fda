/*
 * Turns a relative content path into the first candidate that exists under an ordered list of root
 * folders, so a file under an earlier root hides one of the same name further on.
 */
#include "platform/render/Assets.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace render {

std::string Assets::Resolve(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (path.empty() || fs::path(path).is_absolute()) return path;
  std::vector<fs::path> roots;
  if (const char* env = std::getenv("RG_ASSETS"); env && *env) roots.emplace_back(env);
  roots.emplace_back("assets");
  // Next to the build folder the program runs from (build/ragdoll_game -> assets/).
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // When the link cannot be read, the two roots derived from the program's location are left out.
  if (!ec) {
    roots.push_back(exe.parent_path() / "assets");
    roots.push_back(exe.parent_path().parent_path() / "assets");
  }
  for (const auto& r : roots) {
    fs::path p = r / path;
    if (fs::exists(p, ec)) return p.string();
  }
  return path;
}

}  // namespace render
