/*
 * Maps exact, case-sensitive service names to the service objects this activity holds as members.
 * The returned pointers are not owned by the caller and last only as long as the activity.
 */
#include "platform/host/HostActivity.h"

#include <string>

#include "platform/engine/Log.h"
#include "platform/engine/Services.h"

namespace host {

HostActivity& HostActivity::Current() { return engine::Services::Current().Get<HostActivity>(); }

HostService* HostActivity::getSystemService(std::string_view name) {
  if (name == "activity") return &activityManager_;
  if (name == "vibrator") return &vibrator_;
  engine::Log::Warning("host bridge: no system service \"" + std::string(name) + "\"");
  return nullptr;
}

}  // namespace host
