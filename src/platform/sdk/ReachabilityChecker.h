#pragma once
// Stand-in for the reachability checker: probes a configured URL over HTTP on a
// worker thread, again every `intervalSeconds`, and reports the connectivity:
//   PendingCheck      no probe has answered yet;
//   NoDnsConnection   the probe could not reach the server (name, connection or timeout);
//   WalledGarden      the server answered, but not with the expected reply (a captive network);
//   InternetAvailable the expected reply came back.
// Status-change notices are delivered on the main thread. With no URL configured
// nothing can be probed and the connection is taken as available.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/Services.h"
#include "platform/sdk/HttpClient.h"

namespace sdk {

enum class NetStatus { PendingCheck, NoDnsConnection, WalledGarden, InternetAvailable };

const char* NetStatusName(NetStatus s);

struct ReachabilityOptions {
  std::string url;            // probe URL; empty: no probing, connection taken as available
  long expectedStatus = 204;  // the HTTP status of the expected reply
  std::string expectedBody;   // the body of the expected reply (compared exactly)
  float intervalSeconds = 5;  // wait between probes
  float timeoutSeconds = 3;   // limit of one probe
};

class ReachabilityChecker {
 public:
  using StatusChanged = std::function<void(NetStatus)>;

  // The current engine's checker (a service, see engine/Services.h).
  static ReachabilityChecker& Get();
  ~ReachabilityChecker();

  // Sets the probe used by later checks.
  void Configure(ReachabilityOptions options);
  const ReachabilityOptions& options() const { return options_; }
  // Adds a handler of the status-change notice (main thread).
  void AddStatusChangedHandler(StatusChanged handler);
  // Starts checking: probes until stopped, or until the first success with
  // `stopOnSuccess`. A check already running is stopped first with
  // `interruptActiveChecks`, and otherwise left running (this call then does nothing).
  void StartChecking(bool stopOnSuccess, bool interruptActiveChecks);
  // Stops probing; a probe in flight is abandoned, so this returns at once.
  void StopChecking();
  bool checking() const { return worker_.joinable(); }
  // The status in force.
  NetStatus status() const { return status_; }
  // Sets the status on the main thread as a probe would (notifies on change). Tests script it.
  void SetStatus(NetStatus status);
  // Completed probes since the last Reset.
  int probes() const { return probes_; }

  // Classifies one probe's outcome (curl result code, HTTP status and body).
  static NetStatus Classify(bool reached, long httpStatus, const std::string& body, const ReachabilityOptions& options);

  // Stops probing and forgets handlers, status and options; queued notices are dropped.
  void Reset();

 private:
  // Made by the engine's services (Get), posting to that engine's main-thread queue.
 public:
  explicit ReachabilityChecker(engine::Services& services) : queue_(&services.Get<engine::MainThreadQueue>()) {}

 private:
  engine::MainThreadQueue* queue_;
  static NetStatus Probe(const ReachabilityOptions& options, HttpAbort* abort);
  void Run(const ReachabilityOptions& options, bool stopOnSuccess, std::uint64_t generation, HttpAbort& abort);
  // Hands one probe's outcome to the main thread; outcomes from before a Reset are dropped there.
  void PostOutcome(NetStatus status, std::uint64_t generation);

  ReachabilityOptions options_;
  std::vector<StatusChanged> handlers_;
  NetStatus status_ = NetStatus::PendingCheck;
  int probes_ = 0;
  std::uint64_t generation_ = 0;
  std::thread worker_;
  std::shared_ptr<HttpAbort> probeAbort_;  // the running worker's probes
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
};

}  // namespace sdk
