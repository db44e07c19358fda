#pragma once
// The game program's analytics and consent flags:
//   --analytics-url URL          deliver analytics in batches to a collector (else NDJSON files
//                                in DATA/analytics/)
//   --consent accept|reject|PURPOSES  answer the consent form at once (a purpose string
//                                of '0'/'1', purpose 1 first, such as 1100000000)
//   --consent-region eea|other   the debug geography of the consent form
//   --reset-consent              forget the stored consent answer, so the form asks again
#include <vector>

#include "app/SettingsCommands.h"

class AnalyticsCommands {
 public:
  static std::vector<SettingsFlag> Flags();
  // At the end of a run: waits a little for the queue to be delivered (what is left
  // stays queued for the next run), then closes it.
  static void FinishRun();
};
