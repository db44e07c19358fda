#pragma once
// The host's vibrator service. This host has no motor: every request is recorded
// (and logged at debug level) so tests and the desktop build can see it.
#include <cstdint>
#include <vector>

#include "platform/host/HostService.h"

namespace host {

// One recorded vibrator call.
struct VibrationRequest {
  enum class Kind { OneShot, Pattern, Cancel } kind;
  std::int64_t milliseconds = 0;      // one-shot length
  std::vector<std::int64_t> pattern;  // off/on lengths for a pattern
  int repeat = -1;                    // pattern repeat index (-1: once)
};

class Vibrator : public HostService {
 public:
  // Vibrates for `milliseconds` (negative lengths are recorded as 0).
  void vibrate(std::int64_t milliseconds);
  // Vibrates with an off/on pattern, repeating from index `repeat` (-1: no repeat).
  void vibrate(const std::vector<std::int64_t>& pattern, int repeat);
  // Stops any vibration.
  void cancel();
  // True: the host answers vibrator calls.
  bool hasVibrator() const { return true; }

  // Every request since the last Clear, oldest first.
  const std::vector<VibrationRequest>& requests() const { return requests_; }
  void Clear() { requests_.clear(); }

 private:
  std::vector<VibrationRequest> requests_;
};

}  // namespace host
