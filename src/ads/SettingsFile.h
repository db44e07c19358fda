#pragma once
// The settings file of --remote-settings-file: a JSON object
//   {"remoteSettingsUrl": "...", "fetchTimeoutSeconds": 5, "reachabilityUrl": "...",
//    "reachabilityExpectedStatus": 204, "reachabilityIntervalSeconds": 5}
// where every key is optional. URLs must be http:// or https://; numbers must lie
// within their ranges. Any other key is refused; a remote settings document
// (which goes to --settings-document) is told apart and named as such.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/sdk/ReachabilityChecker.h"
#include "platform/sdk/RemoteSettingsService.h"

class SettingsFile {
 public:
  // Reads the file's text into the options; `path` names it in errors. On an
  // error (returned) the options are left as they were.
  static std::string Read(std::string_view text, const std::string& path, sdk::RemoteSettingsOptions& remote,
                          sdk::ReachabilityOptions& reach);
  // True when `doc` has a key of this file; a settings document has none.
  static bool LooksLikeSettingsFile(const nlohmann::json& doc);
  // Empty when `url` is an http:// or https:// URL, else why not.
  static std::string CheckUrl(const std::string& url);
};
