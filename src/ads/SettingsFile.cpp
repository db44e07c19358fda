#include "ads/SettingsFile.h"

#include <algorithm>
#include <iterator>
#include <type_traits>

#include "ads/RemoteValuesParser.h"

#include <nlohmann/json.hpp>

namespace {

const char* const kKeys[] = {"remoteSettingsUrl", "fetchTimeoutSeconds", "reachabilityUrl",
                             "reachabilityExpectedStatus", "reachabilityIntervalSeconds"};

// True when `key` starts a remote settings document: a section of the record
// tree, a key the built-in document carries, or the service's key that holds the document.
bool IsDocumentKey(const std::string& key) {
  if (key == "RemoteJsonValues" || key == "AutoAd_Interstitial") return true;
  for (const RemoteFieldInfo& f : RemoteValuesParser::Fields())
    if (f.recordPath.empty() && f.name == key) return true;
  return false;
}

// Why a top-level key does not belong in the settings file at `path`; empty when it does.
std::string KeyProblem(const std::string& key, const std::string& path) {
  if (IsDocumentKey(key))
    return "\"" + path + "\" is a remote settings document, not a settings file of URLs: use --settings-document " +
           path + " to play with it";
  if (std::find(std::begin(kKeys), std::end(kKeys), key) == std::end(kKeys))
    return "\"" + path + "\": unknown key \"" + key +
           "\" (the keys are remoteSettingsUrl, fetchTimeoutSeconds, reachabilityUrl, reachabilityExpectedStatus, "
           "reachabilityIntervalSeconds)";
  return {};
}

}  // namespace

bool SettingsFile::LooksLikeSettingsFile(const nlohmann::json& doc) {
  for (const char* k : kKeys)
    if (doc.contains(k)) return true;
  return false;
}

std::string SettingsFile::CheckUrl(const std::string& url) {
  if (url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0) return {};
  return "\"" + url + "\" is not an http:// or https:// URL";
}

std::string SettingsFile::Read(std::string_view text, const std::string& path, sdk::RemoteSettingsOptions& remote,
                               sdk::ReachabilityOptions& reach) {
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return "\"" + path + "\" is not a JSON object";
  for (const auto& [key, value] : doc.items())
    if (std::string problem = KeyProblem(key, path); !problem.empty()) return problem;
  sdk::RemoteSettingsOptions r = remote;
  sdk::ReachabilityOptions p = reach;
  std::string error;
  auto text_ = [&](const char* key, std::string& out) {
    if (!doc.contains(key)) return;
    if (!doc[key].is_string()) error = std::string("\"") + key + "\" must be text";
    else if (auto e = CheckUrl(doc[key].get<std::string>()); !e.empty()) error = std::string("\"") + key + "\": " + e;
    else out = doc[key].get<std::string>();
  };
  auto number = [&](const char* key, auto& out, double low, double high) {
    if (!doc.contains(key)) return;
    if (!doc[key].is_number() || doc[key].get<double>() < low || doc[key].get<double>() > high)
      error =
          std::string("\"") + key + "\" must be a number from " + std::to_string(low) + " to " + std::to_string(high);
    else out = static_cast<std::remove_reference_t<decltype(out)>>(doc[key].get<double>());
  };
  text_("remoteSettingsUrl", r.url);
  number("fetchTimeoutSeconds", r.timeoutSeconds, 0.1, 120);
  text_("reachabilityUrl", p.url);
  number("reachabilityExpectedStatus", p.expectedStatus, 100, 599);
  number("reachabilityIntervalSeconds", p.intervalSeconds, 0.1, 3600);
  if (!error.empty()) return "\"" + path + "\": " + error;
  remote = std::move(r);
  reach = std::move(p);
  return {};
}
