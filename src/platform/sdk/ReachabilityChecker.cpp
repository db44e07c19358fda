#include "platform/sdk/ReachabilityChecker.h"

#include <curl/curl.h>

#include <chrono>

#include "platform/engine/Log.h"
#include "platform/engine/MainThreadQueue.h"

namespace sdk {
namespace {

struct Body {
  std::string text;
};

std::size_t Collect(char* data, std::size_t size, std::size_t n, void* user) {
  auto* body = static_cast<Body*>(user);
  std::size_t bytes = size * n;
  if (body->text.size() + bytes > 64 * 1024) return 0;  // a probe reply is small; a large page is not it
  body->text.append(data, bytes);
  return bytes;
}

}  // namespace

const char* NetStatusName(NetStatus s) {
  switch (s) {
    case NetStatus::PendingCheck: return "PendingCheck";
    case NetStatus::NoDnsConnection: return "NoDnsConnection";
    case NetStatus::WalledGarden: return "WalledGarden";
    case NetStatus::InternetAvailable: return "InternetAvailable";
  }
  return "unknown";
}

ReachabilityChecker& ReachabilityChecker::Get() {
  static ReachabilityChecker checker;
  return checker;
}

ReachabilityChecker::~ReachabilityChecker() { StopChecking(); }

void ReachabilityChecker::Configure(ReachabilityOptions options) { options_ = std::move(options); }

void ReachabilityChecker::AddStatusChangedHandler(StatusChanged handler) { handlers_.push_back(std::move(handler)); }

NetStatus ReachabilityChecker::Classify(bool reached, long httpStatus, const std::string& body,
                                        const ReachabilityOptions& options) {
  if (!reached) return NetStatus::NoDnsConnection;
  if (httpStatus != options.expectedStatus || body != options.expectedBody) return NetStatus::WalledGarden;
  return NetStatus::InternetAvailable;
}

NetStatus ReachabilityChecker::Probe(const ReachabilityOptions& options) {
  static const bool init = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
  (void)init;
  CURL* curl = curl_easy_init();
  if (!curl) return NetStatus::NoDnsConnection;
  Body body;
  curl_easy_setopt(curl, CURLOPT_URL, options.url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(options.timeoutSeconds * 1000));
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  CURLcode code = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  // A reply that was cut short (too large, say) still shows that a server answered.
  bool reached = code == CURLE_OK || status != 0;
  return Classify(reached, status, body.text, options);
}

void ReachabilityChecker::StartChecking(bool stopOnSuccess, bool interruptActiveChecks) {
  if (checking()) {
    if (!interruptActiveChecks) return;
    StopChecking();
  }
  std::uint64_t generation = generation_;
  if (options_.url.empty()) {
    engine::Log::Info("reachability checker: no probe URL is configured; the connection is taken as available");
    engine::MainThreadQueue::Get().Post([this, generation] {
      if (generation != generation_) return;
      ++probes_;
      SetStatus(NetStatus::InternetAvailable);
    });
    return;
  }
  {
    std::lock_guard lock(mutex_);
    stop_ = false;
  }
  worker_ = std::thread([this, options = options_, stopOnSuccess, generation] { Run(options, stopOnSuccess, generation); });
}

void ReachabilityChecker::Run(ReachabilityOptions options, bool stopOnSuccess, std::uint64_t generation) {
  for (;;) {
    NetStatus s = Probe(options);
    engine::MainThreadQueue::Get().Post([this, s, generation] {
      if (generation != generation_) return;
      ++probes_;
      SetStatus(s);
    });
    if (stopOnSuccess && s == NetStatus::InternetAvailable) return;
    std::unique_lock lock(mutex_);
    if (wake_.wait_for(lock, std::chrono::duration<float>(options.intervalSeconds), [this] { return stop_; })) return;
  }
}

void ReachabilityChecker::StopChecking() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void ReachabilityChecker::SetStatus(NetStatus status) {
  if (status == status_) return;
  status_ = status;
  std::vector<StatusChanged> handlers = handlers_;
  for (auto& h : handlers) h(status_);
}

void ReachabilityChecker::Reset() {
  StopChecking();
  ++generation_;
  handlers_.clear();
  status_ = NetStatus::PendingCheck;
  probes_ = 0;
  options_ = {};
}

}  // namespace sdk
