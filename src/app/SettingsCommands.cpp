#include "app/SettingsCommands.h"

#include <cstdio>
#include <cstring>
#include <optional>

#include "ads/RemoteValuesParser.h"
#include "ads/SettingsFile.h"
#include "platform/engine/TextFile.h"
#include "platform/sdk/ReachabilityChecker.h"
#include "platform/sdk/RemoteSettingsService.h"

namespace {

struct Settings {
  sdk::RemoteSettingsOptions remote;
  sdk::ReachabilityOptions reach;
  std::optional<std::string> remoteUrlFlag, reachUrlFlag;  // flags win over the file, whatever their order
};

Settings& Current() {
  static Settings s;
  return s;
}

void Configure() {
  Settings& s = Current();
  sdk::RemoteSettingsOptions remote = s.remote;
  if (s.remoteUrlFlag) remote.url = *s.remoteUrlFlag;
  sdk::ReachabilityOptions reach = s.reach;
  if (s.reachUrlFlag) reach.url = *s.reachUrlFlag;
  sdk::RemoteSettingsService::Get().Configure(remote);
  sdk::ReachabilityChecker::Get().Configure(reach);
}

}  // namespace

std::string SettingsCommands::SetRemoteSettingsUrl(const std::string& url) {
  if (auto e = SettingsFile::CheckUrl(url); !e.empty()) return e;
  Current().remoteUrlFlag = url;
  Configure();
  return {};
}

std::string SettingsCommands::SetReachabilityUrl(const std::string& url) {
  if (auto e = SettingsFile::CheckUrl(url); !e.empty()) return e;
  Current().reachUrlFlag = url;
  Configure();
  return {};
}

std::string SettingsCommands::LoadSettingsFile(const std::string& path) {
  // The file holds a few URLs and numbers: a larger one is the wrong file, refused before it fills memory.
  std::string text;
  if (auto e = engine::TextFile::Read(path, kMaxSettingsFileBytes, "settings file", text); !e.empty()) return e;
  Settings& s = Current();
  if (auto e = SettingsFile::Read(text, path, s.remote, s.reach); !e.empty()) return e;
  Configure();
  return {};
}

std::vector<SettingsFlag> SettingsCommands::Flags() {
  return {
      {"remote-settings-url", true, "URL of the remote settings document", SetRemoteSettingsUrl},
      {"remote-settings-file", true, "JSON file with the remote settings and reachability URLs", LoadSettingsFile},
      {"reachability-url", true, "URL probed for the internet connection", SetReachabilityUrl},
  };
}

bool SettingsCommands::PrintDefaultSettings(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--print-default-settings") == 0) {
      std::fwrite(RemoteValuesParser::kBuiltInDocument.data(), 1, RemoteValuesParser::kBuiltInDocument.size(), stdout);
      std::fputc('\n', stdout);
      return true;
    }
  return false;
}
