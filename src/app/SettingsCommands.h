#pragma once
// The game program's remote settings flags:
//   --remote-settings-url URL     the settings document URL (overrides the file)
//   --remote-settings-file FILE   a JSON settings file: {"remoteSettingsUrl": "...",
//                                 "fetchTimeoutSeconds": 5, "reachabilityUrl": "...",
//                                 "reachabilityExpectedStatus": 204, "reachabilityIntervalSeconds": 5}
//   --reachability-url URL        the connectivity probe URL (overrides the file)
//   --settings-document FILE      a settings document on disk, in force as if fetched
//   --print-default-settings      prints the built-in document and exits
//   --ad-breaks                   starts the free-play ad-break cycle with every gameplay scene
// The first three configure the remote settings service and the reachability checker at once.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// One flag of the game program: its name without "--", whether it takes a value, its help line
// and what it does (returns an error text, or empty).
struct SettingsFlag {
  std::string name;
  bool takesValue;
  std::string help;
  std::function<std::string(const std::string& value)> apply;
  std::string valueName = {};  // the value's name in --help; empty: from the flag's name
};

class SettingsCommands {
 public:
  // Largest --remote-settings-file read.
  static constexpr std::size_t kMaxSettingsFileBytes = 64u << 10;
  // The value-taking flags above, for the program's flag table.
  static std::vector<SettingsFlag> Flags();
  // Applies one flag; returns an error text, or empty on success.
  static std::string SetRemoteSettingsUrl(const std::string& url);
  static std::string SetReachabilityUrl(const std::string& url);
  static std::string LoadSettingsFile(const std::string& path);
  static std::string LoadSettingsDocument(const std::string& path);
  // True when the arguments ask for the built-in document; prints it to standard output.
  static bool PrintDefaultSettings(int argc, char** argv);
};
