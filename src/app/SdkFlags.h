#pragma once
// The game program's flags for the stand-in services:
//   --ad-profile FILE     the ad exchange's fill profile (JSON; see AdProfile)
//   --ad-server URL       every ad load is an HTTP request to the ad server program there
//   --sdk-trace FILE      every stand-in SDK call and event as NDJSON (see SdkTrace)
//   --show-test-ad KIND   puts one test ad (interstitial, rewarded, app_open), the
//                         review card (review) or the mediation debugger (debugger) up
//                         as soon as it loads: a preview for screenshots and for looking at them
#include <vector>

#include "app/GameApp.h"

namespace app {

class SdkFlags {
 public:
  // The flags above, for the program's flag table.
  static std::vector<Flag> Flags();
};

}  // namespace app
