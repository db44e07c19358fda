// Fuzz target: the --remote-settings-file reader. Any text must either set only
// http(s) URLs and numbers within their ranges, or leave the options as they
// were with an error naming the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ads/SettingsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const sdk::RemoteSettingsOptions remoteBefore;
  const sdk::ReachabilityOptions reachBefore;
  sdk::RemoteSettingsOptions remote = remoteBefore;
  sdk::ReachabilityOptions reach = reachBefore;
  std::string error = SettingsFile::Read(text, "fuzz.json", remote, reach);
  if (!error.empty()) {
    if (error.find("fuzz.json") == std::string::npos) std::abort();
    if (remote.url != remoteBefore.url || remote.timeoutSeconds != remoteBefore.timeoutSeconds ||
        reach.url != reachBefore.url || reach.expectedStatus != reachBefore.expectedStatus ||
        reach.intervalSeconds != reachBefore.intervalSeconds)
      std::abort();
    return 0;
  }
  if (!remote.url.empty() && !SettingsFile::CheckUrl(remote.url).empty()) std::abort();
  if (!reach.url.empty() && !SettingsFile::CheckUrl(reach.url).empty()) std::abort();
  if (!(remote.timeoutSeconds >= 0.1f && remote.timeoutSeconds <= 120)) std::abort();
  if (reach.expectedStatus < 100 || reach.expectedStatus > 599) std::abort();
  if (!(reach.intervalSeconds >= 0.1f && reach.intervalSeconds <= 3600)) std::abort();
  return 0;
}
