#include "ads/SettingsFile.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/RemoteValuesParser.h"
#include "platform/engine/FieldRecord.h"

// A URL of the file: text that must be an http:// or https:// URL.
struct HttpUrl {
  std::string text;
};

template <>
struct engine::FieldTraits<HttpUrl> {
  static const char* Name() { return "http:// or https:// URL"; }
  static std::string Read(const nlohmann::json& v, HttpUrl& out, engine::RefResolver&) {
    if (!v.is_string()) return engine::TypeError("text", v);
    if (auto e = SettingsFile::CheckUrl(v.get<std::string>()); !e.empty()) return e;
    out.text = v.get<std::string>();
    return {};
  }
  static nlohmann::json Write(const HttpUrl& u) { return u.text; }
};

namespace {

// The file's keys, each spelled once with its range; every key is optional and
// an absent one keeps the value the options had.
struct FileKeys {
  HttpUrl remoteSettingsUrl;
  float fetchTimeoutSeconds = 0;
  HttpUrl reachabilityUrl;
  long reachabilityExpectedStatus = 0;
  float reachabilityIntervalSeconds = 0;
  template <class V>
  static void Fields(V& v) {
    using Self = FileKeys;
    v(RG_FIELD(remoteSettingsUrl));
    v(RG_FIELD(fetchTimeoutSeconds), engine::FieldRange{0.1, 120, "a number from 0.1 to 120"});
    v(RG_FIELD(reachabilityUrl));
    v(RG_FIELD(reachabilityExpectedStatus), engine::FieldRange{100, 599, "a status from 100 to 599"});
    v(RG_FIELD(reachabilityIntervalSeconds), engine::FieldRange{0.1, 3600, "a number from 0.1 to 3600"});
  }
};
using FileTraits = engine::RecordFieldTraits<FileKeys>;

const std::vector<std::string>& Keys() {
  static const std::vector<std::string> keys = FileTraits::Keys();
  return keys;
}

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
  if (std::find(Keys().begin(), Keys().end(), key) == Keys().end()) {
    std::string all;
    for (const std::string& k : Keys()) all += (all.empty() ? "" : ", ") + k;
    return "\"" + path + "\": unknown key \"" + key + "\" (the keys are " + all + ")";
  }
  return {};
}

}  // namespace

bool SettingsFile::LooksLikeSettingsFile(const nlohmann::json& doc) {
  for (const std::string& k : Keys())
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
  FileKeys keys{{remote.url}, remote.timeoutSeconds, {reach.url}, reach.expectedStatus, reach.intervalSeconds};
  engine::NullResolver none;
  if (std::string error = FileTraits::Read(doc, keys, none); !error.empty()) return "\"" + path + "\": " + error;
  sdk::RemoteSettingsOptions r = remote;
  sdk::ReachabilityOptions p = reach;
  r.url = keys.remoteSettingsUrl.text;
  r.timeoutSeconds = keys.fetchTimeoutSeconds;
  p.url = keys.reachabilityUrl.text;
  p.expectedStatus = keys.reachabilityExpectedStatus;
  p.intervalSeconds = keys.reachabilityIntervalSeconds;
  remote = std::move(r);
  reach = std::move(p);
  return {};
}
