/*
 * A worker thread runs the probes and posts each outcome to the main-thread queue, where the
 * status, the probe count and the handlers are touched. Stopping sets a flag, wakes the worker
 * from its wait, aborts the probe in flight and joins. A generation number travels with each
 * outcome, so that those queued before a Reset are recognised and dropped.
 */
#include "platform/sdk/ReachabilityChecker.h"

#include <chrono>

#include "platform/engine/Log.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/sdk/HttpClient.h"

namespace sdk {
namespace {

// A probe reply is small; a larger page is not it.
constexpr std::size_t kMaxProbeBytes = std::size_t{64} * 1024;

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

ReachabilityChecker& ReachabilityChecker::Get() { return engine::Services::Current().Get<ReachabilityChecker>(); }

// Destroying a joinable std::thread ends the process, and the worker uses this object's members,
// so it must be joined first.
ReachabilityChecker::~ReachabilityChecker() { StopChecking(); }

void ReachabilityChecker::Configure(ReachabilityOptions options) { options_ = std::move(options); }

void ReachabilityChecker::AddStatusChangedHandler(StatusChanged handler) { handlers_.push_back(std::move(handler)); }

// The order matters: without an answer, status and body mean nothing. With 204 expected, a login
// page answering 200 gives WalledGarden.
NetStatus ReachabilityChecker::Classify(bool reached, long httpStatus, const std::string& body,
                                        const ReachabilityOptions& options) {
  if (!reached) return NetStatus::NoDnsConnection;
  if (httpStatus != options.expectedStatus || body != options.expectedBody) return NetStatus::WalledGarden;
  return NetStatus::InternetAvailable;
}

NetStatus ReachabilityChecker::Probe(const ReachabilityOptions& options, HttpAbort* abort) {
  HttpClient::Reply reply = HttpClient::Get(options.url, options.timeoutSeconds, kMaxProbeBytes, abort);
  // A reply that was cut short (too large, say) still shows that a server answered.
  bool reached = reply.transferred || reply.status != 0;
  return Classify(reached, reply.status, reply.body, options);
}

void ReachabilityChecker::StartChecking(bool stopOnSuccess, bool interruptActiveChecks) {
  if (checking()) {
    if (!interruptActiveChecks) return;
    StopChecking();
  }
  // Read here and passed by value, so the worker never touches generation_ while Reset changes it.
  std::uint64_t generation = generation_;
  if (options_.url.empty()) {
    engine::Log::Info("reachability checker: no probe URL is configured; the connection is taken as available");
    // Takes the same path as a real probe, so it also counts in probes_ and is dropped after a
    // Reset.
    PostOutcome(NetStatus::InternetAvailable, generation);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    // A previous stop leaves this true, which would end the new worker after its first probe.
    stop_ = false;
  }
  probeAbort_ = std::make_shared<HttpAbort>();
  // The worker gets its own copy of the options, so Configure during a run affects only later
  // checks. The shared pointer keeps the abort object alive for as long as the thread uses it.
  worker_ = std::thread([this, options = options_, stopOnSuccess, generation, abort = probeAbort_] {
    Run(options, stopOnSuccess, generation, *abort);
  });
}

void ReachabilityChecker::Run(const ReachabilityOptions& options, bool stopOnSuccess, std::uint64_t generation,
                              HttpAbort& abort) {
  for (;;) {
    NetStatus s = Probe(options, &abort);
    if (abort.aborted()) return;  // stopped during the probe: its outcome means nothing
    PostOutcome(s, generation);
    if (stopOnSuccess && s == NetStatus::InternetAvailable) return;
    std::unique_lock lock(mutex_);
    // Returns true once a stop is asked for and false when the interval has passed, which leads to
    // the next probe.
    if (wake_.wait_for(lock, std::chrono::duration<float>(options.intervalSeconds), [this] { return stop_; })) return;
  }
}

void ReachabilityChecker::PostOutcome(NetStatus status, std::uint64_t generation) {
  queue_->Post([this, status, generation] {
    if (generation != generation_) return;
    ++probes_;
    SetStatus(status);
  });
}

void ReachabilityChecker::StopChecking() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex so the worker can't miss the wake-up between testing the flag and going
    // to sleep.
    stop_ = true;
  }
  wake_.notify_all();
  // A probe in flight is abandoned, so stopping never waits for the network.
  if (probeAbort_) probeAbort_->Abort();
  if (worker_.joinable()) worker_.join();
  probeAbort_.reset();
}

// Outcomes InternetAvailable, InternetAvailable, WalledGarden count as three probes but give two
// notices. The handler list is copied because a handler may add others or call Reset during the
// loop.
void ReachabilityChecker::SetStatus(NetStatus status) {
  if (status == status_) return;
  status_ = status;
  std::vector<StatusChanged> handlers = handlers_;
  for (auto& h : handlers) h(status_);
}

void ReachabilityChecker::Reset() {
  StopChecking();
  // Raised after the join, when the worker can post no more: an outcome queued under 0 then meets
  // 1 and is ignored.
  ++generation_;
  handlers_.clear();
  status_ = NetStatus::PendingCheck;
  probes_ = 0;
  options_ = {};
}

}  // namespace sdk
