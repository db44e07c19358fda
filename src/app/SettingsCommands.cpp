/*
 * Collects the settings flags in one shared record and hands the combined result to the remote
 * settings service and the reachability checker. Each setter or loader checks its input, stores it
 * and calls Configure, which lays the single-URL flags over the file's values, so the flags may
 * come in any order. An error text returned before Configure leaves both services as they were.
 * Printing the built-in document uses none of this state.
 */
#include "app/SettingsCommands.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <optional>

#include <nlohmann/json.hpp>

#include "ads/AdBreakPanelHandler.h"
#include "ads/RemoteValues.h"
#include "ads/RemoteValuesParser.h"
#include "ads/SettingsFile.h"
#include "platform/engine/TextFile.h"
#include "platform/sdk/ReachabilityChecker.h"
#include "platform/sdk/RemoteSettingsService.h"

namespace {

// The file's values and the flags' values are kept apart, so a file read later cannot overwrite a
// flag. An empty optional means the flag was not given.
struct Settings {
  sdk::RemoteSettingsOptions remote;
  sdk::ReachabilityOptions reach;
  std::optional<std::string> remoteUrlFlag, reachUrlFlag;  // flags win over the file, whatever their order
  std::optional<std::string> document;                     // --settings-document: the document's text
};

// Created on first use, so it is ready however early the flags are applied.
Settings& Current() {
  static Settings s;
  return s;
}

// Works on copies, so the record keeps the file's own values. If --reachability-url gives A and a
// later file gives B, the record holds B and the checker still gets A. Running it again after
// every flag is harmless, as it rebuilds the whole result.
void Configure() {
  Settings& s = Current();
  sdk::RemoteSettingsOptions remote = s.remote;
  if (s.remoteUrlFlag) remote.url = *s.remoteUrlFlag;
  // The document goes in as a one-entry map, under the key that a service response uses.
  if (s.document) remote.localSettings = std::map<std::string, std::string>{{RemoteValues::kRemoteKey, *s.document}};
  sdk::ReachabilityOptions reach = s.reach;
  if (s.reachUrlFlag) reach.url = *s.reachUrlFlag;
  sdk::RemoteSettingsService::Get().Configure(remote);
  sdk::ReachabilityChecker::Get().Configure(reach);
}

}  // namespace

std::string SettingsCommands::SetRemoteSettingsUrl(const std::string& url) {
  if (auto e = SettingsFile::CheckUrl(url); !e.empty()) return e;
  // LoadSettingsDocument makes the opposite check, so the pair is refused in either order. A URL
  // from the settings file does not count as a conflict.
  if (Current().document) return "give either --remote-settings-url or --settings-document, not both";
  Current().remoteUrlFlag = url;
  Configure();
  return {};
}

// May be combined with a settings document, which replaces only the remote settings and not the
// connection probe.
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
  // Reads straight into the shared record, beside the URL flags and not over them.
  if (auto e = SettingsFile::Read(text, path, s.remote, s.reach); !e.empty()) return e;
  Configure();
  return {};
}

std::string SettingsCommands::LoadSettingsDocument(const std::string& path) {
  if (Current().remoteUrlFlag) return "give either --remote-settings-url or --settings-document, not both";
  std::string text;
  // The size limit is the default one for a fetched response; a settings file given earlier does
  // not change it.
  if (auto e = engine::TextFile::Read(path, sdk::RemoteSettingsOptions{}.maxResponseBytes, "settings document", text);
      !e.empty())
    return e;
  // A whole service response ({"RemoteJsonValues": ...}) is taken as the document it holds.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  // Failed parsing yields a discarded value, not an exception, and that is no object, so broken
  // text passes by here and is reported below. Requiring exactly one key keeps a document that
  // merely contains this key whole.
  if (doc.is_object() && doc.size() == 1 && doc.contains(RemoteValues::kRemoteKey)) {
    const nlohmann::json& inner = doc[RemoteValues::kRemoteKey];
    // The wrapped document may be a JSON string holding the text or a nested object; either way
    // the text ends up as the document alone. It must be taken before doc is assigned again, since
    // inner refers into doc.
    text = inner.is_string() ? inner.get<std::string>() : inner.dump();
    doc = nlohmann::json::parse(text, nullptr, false);
  }
  // The parse serves only as a check: its values are dropped and the text itself is stored.
  RemoteValuesLoad scratch;
  RemoteValuesParseResult parsed = RemoteValuesParser::Parse(text, scratch);
  if (!parsed.ok)
    return path + " does not parse as a settings document (" + parsed.error + "); --lint-settings " + path +
           " shows where";
  // Comes after the parse because a file of URLs can get through it. It looks at the unwrapped
  // document.
  if (doc.is_object() && SettingsFile::LooksLikeSettingsFile(doc))
    return path + " is a remote settings file of URLs, not a settings document: give it to --remote-settings-file";
  Current().document = std::move(text);
  Configure();
  return {};
}

// The setters serve directly as handlers, since they already take the value and return an error
// text or an empty string.
std::vector<SettingsFlag> SettingsCommands::Flags() {
  return {
      {"remote-settings-url", true, "URL of the remote settings document", SetRemoteSettingsUrl},
      {"remote-settings-file", true, "JSON file with the remote settings and reachability URLs", LoadSettingsFile},
      {"reachability-url", true, "URL probed for the internet connection", SetReachabilityUrl},
      {"settings-document", true,
       "a remote settings document on disk (as --print-default-settings prints one), in force as if it had been "
       "fetched",
       LoadSettingsDocument, "FILE"},
      {"ad-breaks", false,
       "start the free-play ad-break cycle with every gameplay scene (the document's \"AdBreak_Interstitial\" decides "
       "the breaks)",
       [](const std::string&) {
         // Sets a static switch and leaves the settings record alone, so Configure is not needed.
         // It has to be set before a gameplay scene starts to count for that scene.
         AdBreakPanelHandler::startWithScene = true;
         return std::string();
       }},
  };
}

// Looks for an exact match anywhere after the program name and ignores the other arguments, so it
// works without the flag table. Exiting on true is left to the caller.
bool SettingsCommands::PrintDefaultSettings(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--print-default-settings") == 0) {
      // Written by its size, so the text needs no terminating null.
      std::fwrite(RemoteValuesParser::kBuiltInDocument.data(), 1, RemoteValuesParser::kBuiltInDocument.size(), stdout);
      std::fputc('\n', stdout);
      return true;
    }
  return false;
}
