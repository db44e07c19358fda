#pragma once
// The durable event queue shared by the analytics, attribution and consent
// stand-ins. Every event is written to a SQLite database in the data folder
// (DATA/analytics/queue.db) before Enqueue returns, so an event acknowledged to
// the game survives the process being killed. A worker thread delivers the queue
// in order, in batches:
//   - to a collector over HTTP when a URL is configured: one POST of
//     {"events": [...]} per batch; anything but a 200 reply keeps the batch
//     queued and the worker retries with a doubling back-off;
//   - otherwise to DATA/analytics/<service>.ndjson, one JSON object per line.
// Each event carries a stable id (the queue's install id and its sequence
// number), so a batch sent again after a kill is recognised: the collector drops
// repeats, and the file delivery skips ids its files already hold.
//
// Lines of one delivered event: {"id", "time" (UTC, ISO 8601), "service", "name", "params"}.
// Names and parameters are checked against AnalyticsLimits; an event that breaks a
// rule is queued as it is, with one warning per service, name and rule.
//
// Enqueue, Release and Flush are called on the main thread; the worker reports
// outages and recoveries through the main-thread queue.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>

#include <nlohmann/json.hpp>
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/PreparedStatements.h"
#include "platform/engine/Services.h"

namespace sdk {

struct AnalyticsOptions {
  std::string url;                      // the collector; empty: NDJSON files in the analytics folder
  std::string dataDir;                  // empty: the folder of the engine's settings database
  std::size_t batchSize = 100;          // events per delivery
  float initialBackoffSeconds = 0.25f;  // first wait after a failed delivery; doubled per failure
  float maxBackoffSeconds = 4;          // longest wait between attempts
  float requestTimeoutSeconds = 3;      // limit of one batch request
};

class AnalyticsQueue {
 public:
  static AnalyticsQueue& Get();
  ~AnalyticsQueue();

  // Sets the options for the queue opened next; a queue already open is closed first.
  void Configure(AnalyticsOptions options);
  const AnalyticsOptions& options() const { return options_; }

  // Writes one event durably and returns its id (empty when no data folder is known:
  // the event is then dropped, with one log line per run). A held event
  // (`ready` false) waits for Release of its service before it is delivered.
  std::string Enqueue(std::string_view service, std::string_view name, const nlohmann::json& params, bool ready = true);
  // Lets every held event of `service` go out.
  void Release(std::string_view service);
  // Opens the queue when it is not yet open (delivering what earlier runs left), then
  // waits until no releasable event is left, at most `timeoutSeconds`; true when none is left.
  bool Flush(float timeoutSeconds);
  // Events still in the queue (held ones included).
  std::size_t Pending();
  // The analytics folder in use, or empty before the queue is open.
  const std::string& folder() const { return folder_; }

  // Stops the worker, closes the queue and forgets the options and warnings. For tests.
  void Reset();

 private:
  // Made by the engine's services (Get), posting to that engine's main-thread queue.
 public:
  explicit AnalyticsQueue(engine::Services& services) : queue_(&services.Get<engine::MainThreadQueue>()) {}

 private:
  engine::MainThreadQueue* queue_;
  bool Open();
  void Close();
  void Notify();
  void Worker(sqlite3* db, const AnalyticsOptions& options, const std::string& folder);

  AnalyticsOptions options_;
  std::string folder_;
  sqlite3* db_ = nullptr;
  engine::PreparedStatements statements_;  // of db_; finalized before it closes
  bool openFailed_ = false;
  std::string installId_;
  std::int64_t lastSeq_ = 0;
  std::set<std::string, std::less<>> warned_;

  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  bool work_ = false;   // events are waiting
  bool flush_ = false;  // a flush wants an attempt now, back-off or not
  std::thread worker_;
};

}  // namespace sdk
