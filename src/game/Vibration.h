#pragma once
// Drives the device's vibrator through the host bridge's activity. On this
// desktop host a request is recorded by the vibrator and does nothing else.
#include <cstdint>
#include <vector>

#include "platform/host/HostActivity.h"
#include "platform/host/Vibrator.h"

class Vibration {
 public:
  static inline host::HostActivity* currentActivity = nullptr;  // the host activity
  static inline host::Vibrator* vibrator = nullptr;             // the system vibrator service

  // Vibrates for `milliseconds`.
  static void Vibrate(std::int64_t milliseconds);
  // Vibrates with an on/off pattern, repeating from `repeat` (-1: once).
  static void Vibrate(const std::vector<std::int64_t>& pattern, int repeat);
  // Stops any vibration.
  static void Cancel();
  // True on this platform.
  static bool HasVibrator() { return true; }
  // True on this platform.
  static bool isPhoneHost() { return true; }

 private:
  // Class initialisation: the activity, then its "vibrator" service (again for
  // each engine, whose host activity is its own).
  static bool Init();
};
