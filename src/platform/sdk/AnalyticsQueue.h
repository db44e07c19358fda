#pragma once
// The durable event queue shared by the analytics, attribution and consent
// stand-ins. Every event is written to a SQLite database in the data folder
// (DATA/analytics/queue.db), so an event acknowledged to the game survives the
// process being killed:
//   - during a frame of the engine that owns the queue (from the frame's start,
//     the main-thread queue's work included, to the queue's end-of-frame hook),
//     the events tracked in that frame (and the releases asked for in it) are
//     written together, in one transaction, at the end of the frame;
//   - outside a frame (before the first, between frames, while no engine runs),
//     each event is written before Enqueue returns.
// Pending, Flush, Release outside a frame, Configure and Reset write what is
// waiting first. The game and the worker share one connection, taken in turn, and
// that connection holds the file until the queue closes: a second run on the same
// data folder keeps no events while the first one runs. A worker thread delivers the queue in order, in batches:
//   - to a collector over HTTP when a URL is configured: one POST of
//     {"events": [...]} per batch; anything but a 200 reply keeps the batch
//     queued and the worker retries with a doubling back-off;
//   - otherwise to DATA/analytics/<service>.ndjson, one JSON object per line
//     (each file is opened once per run of the worker and appended to).
// Each event carries a stable id (the queue's install id and its sequence
// number), so a batch sent again after a kill is recognised: the collector drops
// repeats, and the file delivery skips ids its files already hold.
//
// Lines of one delivered event: {"id", "time" (UTC, ISO 8601), "service", "name", "params"}.
// Names and parameters are checked against AnalyticsLimits; an event that breaks a
// rule is queued as it is, with one warning per service, name and rule.
//
// Enqueue, Release and Flush are called on the main thread; the worker reports
// outages and recoveries through the main-thread queue. The worker sleeps until
// events are written, a flush asks for an attempt or a retry after a failed
// delivery is due; events written within `batchIntervalSeconds` of the last
// delivery wait for the end of that interval and go out together.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/PreparedStatements.h"
#include "platform/engine/Services.h"

namespace sdk {

struct AnalyticsOptions {
  std::string url;                      // the collector; empty: NDJSON files in the analytics folder
  std::string dataDir;                  // empty: the folder of the engine's settings database
  std::size_t batchSize = 100;          // events per delivery
  float batchIntervalSeconds = 0.1f;    // shortest time between two deliveries (a flush does not wait for it)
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

  // Queues one event and returns its id (empty when no data folder is known:
  // the event is then dropped, with one log line per run). The event is in the
  // database when Enqueue returns, or, during a frame, when the frame ends. A
  // held event (`ready` false) waits for Release of its service before it is delivered.
  std::string Enqueue(std::string_view service, std::string_view name, const nlohmann::json& params, bool ready = true);
  // Lets every held event of `service` queued so far go out.
  void Release(std::string_view service);
  // Writes the events and releases waiting for the end of the frame now, in one
  // transaction. The engine's end of frame calls it.
  void Commit();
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
  class FrameHook;
  // An event tracked but not yet written.
  struct Tracked {
    std::int64_t seq;
    std::string id, service, time, name, params;
    bool ready;
    bool stored = false;  // written by the last commit
  };

  engine::MainThreadQueue* queue_;
  bool Open();
  void Close();
  void Notify();
  // Delivers the queue; the events with sequence numbers above `ownFrom` are this run's.
  void Worker(const AnalyticsOptions& options, const std::string& folder, std::int64_t ownFrom);
  // Asks, through the main-thread queue, for the frame hook of the engine that owns this queue.
  void RequestFrameHook();
  void AttachFrameHook();
  // Commit's work; returns the sequence numbers of the events that could not be written.
  std::vector<std::int64_t> Write();
  // The frame hook's calls: a frame starts (events wait for its end), a frame
  // ends, the hook is gone with its engine.
  void FrameStarted() { inFrame_ = true; }
  // Whether what is tracked now waits for the end of a frame of the queue's engine.
  bool InFrame() const;
  void FrameEnded();
  void HookGone();

  AnalyticsOptions options_;
  std::string folder_;
  // The one connection to the queue's file, shared with the worker: every use of
  // it (and of the statements kept for it) holds dbMutex_.
  sqlite3* db_ = nullptr;
  std::mutex dbMutex_;
  engine::PreparedStatements statements_;  // of db_; finalized before it closes
  bool openFailed_ = false;
  std::string installId_;
  std::int64_t lastSeq_ = 0;
  std::set<std::string, std::less<>> warned_;
  std::vector<Tracked> tracked_;                    // waiting for the end of the frame
  std::vector<Tracked> writing_;                    // the events a commit is writing (kept for its memory)
  std::set<std::string, std::less<>> releases_;     // services to release in the database at the next commit
  std::set<std::string, std::less<>> heldWritten_;  // services with held events in the database
  FrameHook* hook_ = nullptr;
  bool hookRequested_ = false;
  bool inFrame_ = false;

  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  bool work_ = false;           // events are waiting
  bool idle_ = false;           // the worker waits for work with no timer set
  bool flush_ = false;          // a flush wants an attempt now, back-off or not
  std::uint64_t attempts_ = 0;  // delivery rounds the worker finished; a flush waits on it
  std::condition_variable progress_;
  std::thread worker_;
};

}  // namespace sdk
