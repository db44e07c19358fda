/*
 * Turns the text of a memory report into byte counts and keeps the result for a short while. A
 * query first tries the kept reading, then reads the whole source file and parses it. Only a
 * successful parse replaces the kept reading and re-arms the warning, so repeated failures log
 * once. Changing the source drops both pieces of state.
 */
#include "platform/host/ActivityManager.h"

#include <charconv>
#include <fstream>
#include <limits>
#include <sstream>

#include "platform/engine/Log.h"

namespace host {
namespace {

// The kB figure on the line that starts with `label` ("MemTotal:"), or nullopt.
std::optional<std::int64_t> FieldKb(std::string_view text, std::string_view label) {
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    // This may step past the end of the text; the loop condition then ends the search.
    at = end + 1;
    if (line.substr(0, label.size()) != label) continue;
    line.remove_prefix(label.size());
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    std::int64_t kb = 0;
    auto [p, ec] = std::from_chars(line.data(), line.data() + line.size(), kb);
    // The upper bound keeps the caller's multiplication by 1024 from overflowing. A bad figure
    // ends the search at once; later lines with the same label are not tried.
    if (ec != std::errc() || kb < 0 || kb > std::numeric_limits<std::int64_t>::max() / 1024) return std::nullopt;
    std::string_view unit(p, std::size_t(line.data() + line.size() - p));
    while (!unit.empty() && unit.front() == ' ') unit.remove_prefix(1);
    if (!unit.empty() && unit.substr(0, 2) != "kB") return std::nullopt;
    return kb;
  }
  return std::nullopt;
}

}  // namespace

std::optional<MemoryInfo> ActivityManager::ParseMeminfo(std::string_view text) {
  auto total = FieldKb(text, "MemTotal:");
  auto avail = FieldKb(text, "MemAvailable:");
  if (!total || !avail) return std::nullopt;
  // For example, "MemTotal: 2048 kB" gives 2048 here and 2097152 bytes in the result.
  return MemoryInfo{*total * 1024, *avail * 1024};
}

bool ActivityManager::getMemoryInfo(MemoryInfo& out) const {
  auto now = std::chrono::steady_clock::now();
  if (last_ && std::chrono::duration<double>(now - lastAt_).count() < kMaxAgeSeconds) {
    out = *last_;
    return true;
  }
  std::ifstream in(source_);
  if (!in) {
    if (!warned_)
      engine::Log::Warning("host memory figures: cannot read \"" + source_ + "\"; keeping the last figures");
    warned_ = true;
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  auto info = ParseMeminfo(text.str());
  if (!info) {
    if (!warned_)
      engine::Log::Warning("host memory figures: \"" + source_ + "\" has no readable MemTotal and MemAvailable");
    warned_ = true;
    return false;
  }
  warned_ = false;
  out = *info;
  last_ = *info;
  // The age counts from before the file was read; failures leave it alone, so the next call tries
  // the file again.
  lastAt_ = now;
  return true;
}

void ActivityManager::SetSource(std::string path) {
  source_ = path.empty() ? kDefaultSource : std::move(path);
  warned_ = false;
  last_.reset();
}

}  // namespace host
