#pragma once
// The one ad exchange behind every ad network stand-in: it decides each ad
// request from the fill profile (AdProfile) and hands the answer back on the
// main thread.
//
// A decision draws twice from the profile's seeded source, in request order:
// first whether the request times out, then whether it fills. Requests for a test
// unit (a network's own test units, or the profile's) always fill and never time
// out. A filled request carries an ad serial number, unique for the exchange's
// life, so a reader of the trace can tell ads apart.
//
// Embedded (no server): the answer arrives after the terms' latency on the
// engine's real clock (a time-out after the request time limit instead), checked
// once a frame by Poll (the stand-ins' host object calls it). With a server URL
// every request is an HTTP GET to the ad server program on a worker thread; the
// server decides from its own copy of the profile and waits the latency before it
// answers, so time-outs and refused connections are real. Either way the answer
// runs on the main thread, never inside RequestAsync.
//
// Trace lines (network "exchange"): "request" and "answer", both with "for", the
// network that asked, and "n", the request's number at this exchange (so a
// reader pairs them even when answers come back out of order); the answer with "filled" and the ad serial "ad", or
// the "error" name and "message"; "abandoned" (with a "reason") for a request
// given up before its answer came, so every request ends in one of the two.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/Services.h"
#include "platform/sdk/AdProfile.h"

namespace sdk {

struct AdLoadRequest {
  std::string network;
  std::string format;
  std::string unit;
  std::vector<std::string> keywords;
};

struct AdDecision {
  bool filled = false;
  AdErrorCode error = AdErrorCode::None;  // why it did not fill
  std::string message;                    // a readable reason
  double latency = 0;                     // seconds the answer takes
  std::uint64_t request = 0;              // the request's number at the deciding exchange
  std::uint64_t ad = 0;                   // serial number of the filled ad
  double revenue = 0;                     // of one impression, in `currency`
  std::string currency = "USD";
  AdPrecision precision = AdPrecision::Estimated;
  double duration = 5;  // see AdFillTerms
  double closeAfter = 3;

  nlohmann::json ToJson() const;
  // Reads a decision as ToJson wrote it; nothing when a field is missing or wrong.
  static std::optional<AdDecision> FromJson(const nlohmann::json& j);
};

class AdExchange {
 public:
  using Answer = std::function<void(const AdDecision&)>;

  // The current engine's exchange, which every network stand-in uses.
  static AdExchange& Get();
  // An exchange of the current engine; the engine's own is made by its services
  // (Get). Answers from the server go to that engine's main-thread queue.
  AdExchange();
  explicit AdExchange(engine::Services& services);
  ~AdExchange();

  // Replaces the profile and restarts the seeded draws.
  void SetProfile(AdProfile profile);
  const AdProfile& profile() const { return profile_; }
  // Routes later requests to the ad server at `url` ("http://127.0.0.1:PORT/"); empty: embedded.
  void SetServer(std::string url);
  const std::string& server() const { return server_; }
  // How long a request may wait for its answer (embedded time-outs last this long too).
  void SetRequestTimeout(double seconds) { timeout_ = seconds; }
  double requestTimeout() const { return timeout_; }
  // A unit identifier that always fills (a network's published test units).
  void AddTestUnit(const std::string& unit);
  bool IsTestUnit(const std::string& unit) const;

  // Decides one request now: the embedded path and the ad server both use it.
  AdDecision Decide(const AdLoadRequest& request);
  // Requests an ad; `answer` runs on the main thread with the outcome.
  void RequestAsync(const AdLoadRequest& request, Answer answer);
  // Delivers the embedded answers that are due at `realTime`; once a frame.
  void Poll(double realTime);
  // Requests whose answer has not run yet.
  int pending() const { return pending_; }
  // Gives up every request whose answer has not run (at the end of a run): each gets
  // an "abandoned" trace line with `reason`, and no answer ever runs. Returns how many.
  int AbandonPending(const std::string& reason);

  // Waits for running server requests, then drops every pending answer and goes
  // back to the embedded profile, no server and no extra test units. For a new run or test.
  void Reset();

 private:
  engine::MainThreadQueue* queue_;
  struct Due {
    std::uint64_t n;
    AdLoadRequest request;
    AdDecision decision;
    Answer answer;
  };
  void Deliver(std::uint64_t n, const AdLoadRequest& request, const AdDecision& decision, const Answer& answer);
  static AdDecision AskServer(const std::string& url, const AdLoadRequest& request, double timeout);

  AdProfile profile_ = AdProfile::Embedded();
  std::mt19937_64 random_;
  std::uint64_t requests_ = 0;  // decided here
  std::uint64_t sent_ = 0;      // asked for through RequestAsync
  std::uint64_t ads_ = 0;
  std::string server_;
  double timeout_ = 5;
  std::vector<std::string> testUnits_;
  std::multimap<double, Due> due_;
  std::map<std::uint64_t, AdLoadRequest> open_;  // asked for and not answered, by number
  int pending_ = 0;
  std::uint64_t generation_ = 0;
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::mutex threadsMutex_;
  std::vector<Worker> workers_;
};

}  // namespace sdk
