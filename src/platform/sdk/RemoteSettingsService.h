#pragma once
// Stand-in for the remote settings service: fetches a JSON object of remote keys
// over HTTP(S) on a worker thread, keeps the last good response as its cache (in
// the engine's settings database) and reports each completed fetch on the main
// thread with the origin of the settings now in force:
//   Fetched  the response was a valid JSON object; it is in force and is the new cache;
//   Cached   the fetch failed (or gave a bad response) and an earlier good copy is in force;
//   Default  neither: no settings are in force, every read gives its default text.
// With no URL configured no request is made: the cache or the default applies at once
// (the notice still arrives on the main thread, at the next drain of its queue).
// With local settings configured, they are in force as fetched settings at the
// next drain instead, and the cache is left alone.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/Services.h"
#include "platform/sdk/HttpClient.h"
#include "platform/sdk/RemoteSettingsResponse.h"

namespace sdk {

// Where the settings in force came from.
enum class ConfigOrigin { Default, Cached, Fetched };

const char* ConfigOriginName(ConfigOrigin o);

struct RemoteSettingsOptions {
  std::string url;                         // the settings document URL; empty: no requests
  float timeoutSeconds = 5;                // whole-request limit of one fetch
  std::size_t maxResponseBytes = 1 << 20;  // larger responses are refused
  int maxDepth = 64;                       // deeper nesting is refused
  // Remote keys to put in force as if fetched, without a request and without
  // touching the cache (a local document for development); unset: fetch from `url`.
  std::optional<std::map<std::string, std::string>> localSettings = std::nullopt;
};

// Key-value attributes sent with a fetch (this game sends none).
using SettingsAttributes = std::map<std::string, std::string>;

class RemoteSettingsService {
 public:
  using FetchCompleted = std::function<void(ConfigOrigin)>;

  // The current engine's service (a service, see engine/Services.h).
  static RemoteSettingsService& Get();
  ~RemoteSettingsService();

  // Sets the URL and limits used by later fetches.
  void Configure(RemoteSettingsOptions options);
  const RemoteSettingsOptions& options() const { return options_; }

  // Adds a handler of the fetch-completed notice; each call adds one more.
  void AddFetchCompletedHandler(FetchCompleted handler);
  // Starts one fetch; the notice follows on the main thread.
  void FetchAsync(const SettingsAttributes& userAttributes, const SettingsAttributes& appAttributes);
  // The JSON text of `key` in the settings in force, or `defaultText` when it is missing.
  std::string GetJson(std::string_view key, std::string_view defaultText) const;
  // Origin of the settings in force (Default before the first completed fetch).
  ConfigOrigin origin() const { return origin_; }
  // Completed fetches since the last Reset.
  int completedFetches() const { return completed_; }

  // Abandons running requests (they end at once and report nothing), then forgets
  // handlers, settings in force and the options; notices still queued from before
  // are dropped. For a new run or test, and at the end of the process.
  void Reset();

  // The cached response text in the engine's settings store, or empty.
  static std::string ReadCache();

 private:
  // Made by the engine's services (Get), posting to that engine's main-thread queue.
 public:
  explicit RemoteSettingsService(engine::Services& services) : queue_(&services.Get<engine::MainThreadQueue>()) {}

 private:
  engine::MainThreadQueue* queue_;
  struct Response {
    bool ok = false;
    std::string body;
    std::string failure;  // why the request failed
  };
  static Response Request(const RemoteSettingsOptions& options, HttpAbort* abort);
  // Hands a request's outcome to the main thread; outcomes from before a Reset are dropped there.
  void PostCompletion(Response response, std::uint64_t generation);
  void Complete(Response response);
  static void WriteCache(const std::string& text);

  RemoteSettingsOptions options_;
  std::vector<FetchCompleted> handlers_;
  std::map<std::string, std::string, std::less<>> inForce_;
  ConfigOrigin origin_ = ConfigOrigin::Default;
  int completed_ = 0;
  std::uint64_t generation_ = 0;
  std::mutex threadsMutex_;
  std::vector<std::thread> threads_;
  std::vector<std::shared_ptr<HttpAbort>> aborts_;  // one per request in threads_
};

}  // namespace sdk
