/*
 * Forwards vibration requests to the host's vibrator service, which Init looks up on first use and
 * keeps in static pointers for all callers.
 */
#include "game/Vibration.h"

#include "platform/engine/Log.h"

bool Vibration::Init() {
  // The activity is the running engine's: asked again once that engine is another.
  if (vibrator && currentActivity == &host::HostActivity::Current()) return true;
  // A missing vibrator is not remembered: the null pointer fails the test above, so the next
  // request looks again.
  currentActivity = &host::HostActivity::Current();
  vibrator = currentActivity->GetSystemService<host::Vibrator>("vibrator");
  if (!vibrator) engine::Log::Warning("Vibration: the host offers no vibrator");
  return vibrator != nullptr;
}

void Vibration::Vibrate(std::int64_t milliseconds) {
  if (Init()) vibrator->vibrate(milliseconds);
}

void Vibration::Vibrate(const std::vector<std::int64_t>& pattern, int repeat) {
  if (Init()) vibrator->vibrate(pattern, repeat);
}

void Vibration::Cancel() {
  if (Init()) vibrator->cancel();
}
