/*
 * Turns command-line flags and a JSON settings file into the options of the remote settings
 * service and the reachability checker. One process-wide Settings object keeps the values, with
 * URLs given as flags held apart from those loaded from the file. An accepted flag or file ends in
 * Configure, which lays the flags over the file's values and hands the result to both services.
 * Errors come back as text, and an empty string means success.
 */
#include "ads/SettingsCommands.h"

#include <cstdio>
#include <cstring>
#include <optional>

#include <nlohmann/json.hpp>

#include "ads/RemoteValuesParser.h"
#include "platform/engine/TextFile.h"
#include "platform/sdk/ReachabilityChecker.h"
#include "platform/sdk/RemoteSettingsService.h"

namespace {

struct Settings {
  sdk::RemoteSettingsOptions remote;
  sdk::ReachabilityOptions reach;
  std::optional<std::string> remoteUrlFlag, reachUrlFlag;  // flags win over the file, whatever their order
};

// Built at the first call and kept until exit, so a later flag handler builds on what earlier ones
// stored.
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

std::string CheckUrl(const std::string& url) {
  if (url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0) return {};
  return "\"" + url + "\" is not an http:// or https:// URL";
}

}  // namespace

std::string SettingsCommands::SetRemoteSettingsUrl(const std::string& url) {
  if (auto e = CheckUrl(url); !e.empty()) return e;
  Current().remoteUrlFlag = url;
  Configure();
  return {};
}

std::string SettingsCommands::SetReachabilityUrl(const std::string& url) {
  if (auto e = CheckUrl(url); !e.empty()) return e;
  Current().reachUrlFlag = url;
  Configure();
  return {};
}

std::string SettingsCommands::LoadSettingsFile(const std::string& path) {
  // The file holds a few URLs and numbers: a larger one is the wrong file, refused before it fills memory.
  std::string text;
  if (auto e = engine::TextFile::Read(path, kMaxSettingsFileBytes, "settings file", text); !e.empty()) return e;
  // The false argument makes bad JSON yield a discarded value instead of an exception, which the
  // next line turns into an error.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return "\"" + path + "\" is not a JSON object";
  Settings& s = Current();
  std::string error;
  auto text_ = [&](const char* key, std::string& out) {
    if (!doc.contains(key)) return;
    if (!doc[key].is_string()) error = std::string("\"") + key + "\" must be text";
    else if (auto e = CheckUrl(doc[key].get<std::string>()); !e.empty()) error = std::string("\"") + key + "\": " + e;
    else out = doc[key].get<std::string>();
  };
  // Both bounds are allowed: a status of 100 or 599 passes and 99 does not. The range is tested on
  // the double, before the cast to the option's own type.
  auto number = [&](const char* key, auto& out, double low, double high) {
    if (!doc.contains(key)) return;
    if (!doc[key].is_number() || doc[key].get<double>() < low || doc[key].get<double>() > high)
      error = std::string("\"") + key + "\" must be a number from " + std::to_string(low) + " to " + std::to_string(high);
    else out = static_cast<std::remove_reference_t<decltype(out)>>(doc[key].get<double>());
  };
  text_("remoteSettingsUrl", s.remote.url);
  number("fetchTimeoutSeconds", s.remote.timeoutSeconds, 0.1, 120);
  text_("reachabilityUrl", s.reach.url);
  number("reachabilityExpectedStatus", s.reach.expectedStatus, 100, 599);
  number("reachabilityIntervalSeconds", s.reach.intervalSeconds, 0.1, 3600);
  if (!error.empty()) return "\"" + path + "\": " + error;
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
      // The length comes from size(), so the document needs no terminating zero.
      std::fwrite(RemoteValuesParser::kBuiltInDocument.data(), 1, RemoteValuesParser::kBuiltInDocument.size(), stdout);
      std::fputc('\n', stdout);
      return true;
    }
  return false;
}
