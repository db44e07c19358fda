#pragma once
// The host activity of the host bridge: hands out the host's system services by
// name, as the phone's activity does ("activity": the activity manager with the
// memory figures, "vibrator": the vibrator).
#include <string_view>

#include "platform/host/ActivityManager.h"
#include "platform/host/Vibrator.h"

namespace host {

class HostActivity {
 public:
  // The current engine's host activity (a service, see engine/Services.h).
  static HostActivity& Current();
  // The named system service, or null (logged) for a name this host does not offer.
  HostService* getSystemService(std::string_view name);
  // The named service as its own type, or null.
  template <class T>
  T* GetSystemService(std::string_view name) {
    return dynamic_cast<T*>(getSystemService(name));
  }

 private:
  ActivityManager activityManager_;
  Vibrator vibrator_;
};

}  // namespace host
