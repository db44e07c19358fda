#pragma once
// The trace of the stand-in services: every call the game makes into a stand-in
// SDK and every event a stand-in raises, one JSON object per line (NDJSON), in
// the order they happen. Tests, tools and people read it.
//
// Every line carries
//   "t"        seconds on the engine's real clock (0 without an engine)
//   "frame"    the engine's frame count
//   "network"  the stand-in that wrote it: an ad network's name, "exchange", "review", ...
//   "event"    what happened: "load", "loaded", "show", "closed", ...
// and, when they apply, "format", "unit" and "placement" (the placement that
// asked; see PlacementScope), then fields of the event's own.
//
// Placement scopes belong to the main thread, where the stand-ins write. Off
// until Open, apart from a bounded in-memory copy of recent lines that
// in-process readers (tests, inspectors) use. Safe to write from any thread.
#include <cstddef>
#include <deque>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/Services.h"

namespace sdk {

struct SdkTraceEntry {
  std::string network;
  std::string event;
  std::string format;     // empty: not written
  std::string unit;       // empty: not written
  std::string placement;  // empty: the current PlacementScope's, if any (see inheritPlacement)
  nlohmann::json fields = nlohmann::json::object();  // the event's own fields
  // False for events that carry the placement of an earlier call (or none) with them.
  bool inheritPlacement = true;
};

class SdkTrace {
 public:
  static SdkTrace& Get();

  // Starts writing to `path` (replacing its content); false with `error` set when it cannot.
  bool Open(const std::string& path, std::string& error);
  // Stops writing to the file (the in-memory copy goes on).
  void Close();
  bool isOpen() const;

  // Writes one line.
  void Write(const SdkTraceEntry& entry);
  // The recent lines, oldest first (at most kKeptLines).
  std::vector<nlohmann::json> Lines() const;
  // Recent lines whose "event" is `event` (and "network" is `network` when given).
  std::vector<nlohmann::json> Find(const std::string& event, const std::string& network = {}) const;
  // Forgets the in-memory copy.
  void ClearLines();

  // While one lives (on the main thread), trace lines without a placement of
  // their own carry `placement`: a placement names itself around its calls.
  class PlacementScope {
   public:
    explicit PlacementScope(std::string placement);
    ~PlacementScope();
    PlacementScope(const PlacementScope&) = delete;
    PlacementScope& operator=(const PlacementScope&) = delete;

   private:
    std::string previous_;
  };
  // The placement of the innermost live scope, or empty.
  static const std::string& CurrentPlacement();

  static constexpr std::size_t kKeptLines = 20000;

 private:
  // Made by the engine's services (Get), posting to that engine's main-thread queue.
 public:
  explicit SdkTrace(engine::Services& services) : queue_(&services.Get<engine::MainThreadQueue>()) {}

 private:
  engine::MainThreadQueue* queue_;
  mutable std::mutex mutex_;
  std::ofstream file_;
  // As written; made into plain JSON objects only when they are read.
  std::deque<nlohmann::ordered_json> kept_;
};

}  // namespace sdk
