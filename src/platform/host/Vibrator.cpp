/*
 * Appends each call to a list of requests and logs it; nothing is played or timed. Arguments are
 * normalised before they are stored, so readers of the list see the corrected values.
 */
#include "platform/host/Vibrator.h"

#include <algorithm>
#include <string>

#include "platform/engine/Log.h"

namespace host {

void Vibrator::vibrate(std::int64_t milliseconds) {
  milliseconds = std::max<std::int64_t>(0, milliseconds);
  requests_.push_back({VibrationRequest::Kind::OneShot, milliseconds, {}, -1});
  engine::Log::Debug("vibrator: vibrate " + std::to_string(milliseconds) + " ms");
}

void Vibrator::vibrate(const std::vector<std::int64_t>& pattern, int repeat) {
  // Valid indices end at size - 1: with four steps, 3 is kept and 4 becomes -1. An empty pattern
  // turns a repeat of 0 into -1 too.
  if (repeat >= int(pattern.size())) {
    engine::Log::Warning("vibrator: repeat index " + std::to_string(repeat) + " is outside a pattern of " +
                         std::to_string(pattern.size()) + "; played once");
    repeat = -1;
  }
  requests_.push_back({VibrationRequest::Kind::Pattern, 0, pattern, repeat});
  engine::Log::Debug("vibrator: pattern of " + std::to_string(pattern.size()) + " steps");
}

void Vibrator::cancel() {
  requests_.push_back({VibrationRequest::Kind::Cancel, 0, {}, -1});
  engine::Log::Debug("vibrator: cancel");
}

}  // namespace host
