#pragma once
// The host's activity manager: the device's memory figures. On this host they
// come from the operating system's memory report (/proc/meminfo: MemTotal and
// MemAvailable), in bytes like the phone's memory information.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host/HostService.h"

namespace host {

// The memory information object: total and available memory in bytes.
struct MemoryInfo {
  std::int64_t totalMem = 0;
  std::int64_t availMem = 0;
};

class ActivityManager : public HostService {
 public:
  static constexpr const char* kDefaultSource = "/proc/meminfo";

  // Fills `out` from the memory report; false (and `out` untouched, logged once) when it cannot be read.
  // A reading is reused for kMaxAgeSeconds: every ad placement asks, and the
  // figures do not change meaningfully within that time.
  bool getMemoryInfo(MemoryInfo& out) const;
  static constexpr double kMaxAgeSeconds = 0.5;
  // Reads the memory report from another file (tests give a fixture); empty restores the default.
  void SetSource(std::string path);
  const std::string& source() const { return source_; }

  // Reads MemTotal and MemAvailable (kB) from a memory report; nullopt when either is missing or bad.
  static std::optional<MemoryInfo> ParseMeminfo(std::string_view text);

 private:
  std::string source_ = kDefaultSource;
  mutable bool warned_ = false;  // a failed read is logged once until a read succeeds
  mutable std::optional<MemoryInfo> last_;
  mutable std::chrono::steady_clock::time_point lastAt_;
};

}  // namespace host
