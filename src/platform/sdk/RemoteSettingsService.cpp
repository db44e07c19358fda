/*
 * Fetches a settings document and decides which settings are in force. FetchAsync starts a worker
 * thread that runs Request; PostCompletion carries the outcome to the main-thread queue, where
 * Complete parses it, writes or reads the cache, replaces inForce_ and origin_, and calls the
 * handlers. Local settings skip both the worker and the cache. Queued steps carry the generation
 * they were started in, and Reset raises that number, so steps from before a Reset do nothing.
 */
#include "platform/sdk/RemoteSettingsService.h"

#include <optional>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/sdk/HttpClient.h"

namespace sdk {
namespace {

// These two strings are where the copy is stored; changing either one leaves an already cached
// response unfound.
constexpr const char* kCacheTable = "remote_settings_cache";
constexpr const char* kCacheKey = "settings";

// The cached response: one row of its own table in the engine's settings store.
std::optional<engine::Prefs> Cache() {
  engine::Engine* e = engine::Engine::TryGet();
  if (!e) return std::nullopt;
  return e->prefs().Table(kCacheTable);
}

}  // namespace

const char* ConfigOriginName(ConfigOrigin o) {
  switch (o) {
    case ConfigOrigin::Default: return "default";
    case ConfigOrigin::Cached: return "cached";
    case ConfigOrigin::Fetched: return "fetched";
  }
  return "unknown";
}

RemoteSettingsService& RemoteSettingsService::Get() { return engine::Services::Current().Get<RemoteSettingsService>(); }

// Joins the workers before the members go: they capture `this`, and destroying a joinable
// std::thread ends the process.
RemoteSettingsService::~RemoteSettingsService() { Reset(); }

// A running request keeps its own copy of the options, while Complete uses whatever limits are set
// when it runs.
void RemoteSettingsService::Configure(RemoteSettingsOptions options) { options_ = std::move(options); }

void RemoteSettingsService::AddFetchCompletedHandler(FetchCompleted handler) {
  handlers_.push_back(std::move(handler));
}

void RemoteSettingsService::FetchAsync(const SettingsAttributes&, const SettingsAttributes&) {
  std::uint64_t generation = generation_;
  // Local settings win over a URL, and the copy in the closure keeps a later Configure from
  // changing this fetch.
  if (options_.localSettings) {
    queue_->Post([this, generation, local = *options_.localSettings]() mutable {
      if (generation != generation_) return;
      inForce_ = {local.begin(), local.end()};
      origin_ = ConfigOrigin::Fetched;
      engine::Log::Info("remote settings: the local settings are in force as fetched settings");
      ++completed_;
      std::vector<FetchCompleted> handlers = handlers_;
      for (auto& h : handlers) h(origin_);
    });
    return;
  }
  if (options_.url.empty()) {
    PostCompletion(Response{false, {}, "no settings URL is configured"}, generation);
    return;
  }
  RemoteSettingsOptions options = options_;
  auto abort = std::make_shared<HttpAbort>();
  // One lock covers both vectors, so Reset finds the abort handle of each thread it takes.
  // Finished threads stay in threads_ until Reset joins them.
  std::lock_guard lock(threadsMutex_);
  aborts_.push_back(abort);
  threads_.emplace_back([this, options, generation, abort] {
    Response response = Request(options, abort.get());
    if (!abort->aborted()) PostCompletion(std::move(response), generation);
  });
}

void RemoteSettingsService::PostCompletion(Response response, std::uint64_t generation) {
  queue_->Post([this, generation, r = std::move(response)]() mutable {
    if (generation == generation_) Complete(std::move(r));
  });
}

RemoteSettingsService::Response RemoteSettingsService::Request(const RemoteSettingsOptions& options, HttpAbort* abort) {
  HttpClient::Reply reply = HttpClient::Get(options.url, options.timeoutSeconds, options.maxResponseBytes, abort);
  Response out;
  // Tested first, so an oversized reply is reported as such whatever else the reply says. A status
  // other than 200, such as 204, counts as a failure too.
  if (reply.tooLarge) {
    out.failure = std::string(SettingsErrorName(SettingsError::TooLarge)) + " (over " +
                  std::to_string(options.maxResponseBytes) + " bytes)";
  } else if (!reply.transferred) {
    out.failure = reply.error;
  } else if (reply.status != 200) {
    out.failure = "HTTP status " + std::to_string(reply.status);
  } else {
    out.ok = true;
    out.body = std::move(reply.body);
  }
  return out;
}

std::string RemoteSettingsService::ReadCache() {
  std::optional<engine::Prefs> cache = Cache();
  return cache ? cache->GetString(kCacheKey) : std::string();
}

void RemoteSettingsService::WriteCache(const std::string& text) {
  // One statement: the old copy stays until the new one is fully written.
  if (std::optional<engine::Prefs> cache = Cache()) cache->SetString(kCacheKey, text);
}

void RemoteSettingsService::Complete(Response response) {
  SettingsError error = SettingsError::None;
  std::optional<std::map<std::string, std::string>> fetched;
  if (response.ok) {
    fetched = RemoteSettingsResponse::Parse(response.body, options_.maxResponseBytes, options_.maxDepth, error);
    if (!fetched) response.failure = SettingsErrorName(error);
  }
  std::string failure = response.failure;
  if (fetched) {
    // The raw text is cached, not the parsed map, so a later read goes through the same Parse. A
    // copy stored under a higher limit can therefore be refused after the limit is lowered.
    WriteCache(response.body);
    // Built from iterators because inForce_ orders its keys with std::less<>, which makes it a
    // different map type; that comparator lets GetJson look up a string_view directly.
    inForce_ = {fetched->begin(), fetched->end()};
    origin_ = ConfigOrigin::Fetched;
  } else {
    std::string cached = ReadCache();
    SettingsError cacheError = SettingsError::None;
    auto fromCache = cached.empty() ? std::nullopt
                                    : RemoteSettingsResponse::Parse(cached, options_.maxResponseBytes,
                                                                    options_.maxDepth, cacheError);
    if (!cached.empty() && !fromCache)
      engine::Log::Warning(std::string("remote settings: the cached copy is unusable (") +
                           SettingsErrorName(cacheError) + ")");
    if (fromCache) {
      inForce_ = {fromCache->begin(), fromCache->end()};
      origin_ = ConfigOrigin::Cached;
    } else {
      inForce_.clear();
      origin_ = ConfigOrigin::Default;
    }
    if (!options_.url.empty())
      engine::Log::Warning("remote settings: fetch from \"" + HttpClient::LoggableUrl(options_.url) + "\" failed (" +
                           failure + "); using the " + ConfigOriginName(origin_) + " settings");
  }
  // Counted before the handlers run, so one that asks for completedFetches already sees this
  // fetch.
  ++completed_;
  // Handlers may add handlers; only those registered before this notice are called.
  std::vector<FetchCompleted> handlers = handlers_;
  for (auto& h : handlers) h(origin_);
}

std::string RemoteSettingsService::GetJson(std::string_view key, std::string_view defaultText) const {
  auto it = inForce_.find(key);
  return it == inForce_.end() ? std::string(defaultText) : it->second;
}

// The joins run outside the lock, and once they end none of those workers can post again. A
// completion already queued with generation 0 finds 1 after the increment and is dropped.
void RemoteSettingsService::Reset() {
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(threadsMutex_);
    threads.swap(threads_);
    // Requests in flight are abandoned rather than waited for: a stalled server
    // must not hold up the end of a run.
    for (auto& a : aborts_) a->Abort();
    aborts_.clear();
  }
  for (auto& t : threads)
    if (t.joinable()) t.join();
  ++generation_;
  handlers_.clear();
  inForce_.clear();
  origin_ = ConfigOrigin::Default;
  completed_ = 0;
  options_ = {};
}

}  // namespace sdk
