#pragma once
// The review service behind the review stand-in (ReviewManager): it hands out
// tickets and decides whether a launch puts up a rating dialog.
//
// How often: a dialog appears at most once every `minSecondsBetweenDialogs`
// seconds of the engine's real clock (10 minutes by default), counted from the
// last dialog of the run, and only for a ticket that was never launched before;
// every other launch completes quietly at once. In the window the dialog is a
// small rating card over the game (five stars and "Not now"); its launch
// completes when the player answers. Without a window it is one trace line and
// the launch completes during the next frame, with no stars.
//
// Trace lines (network "review"): "request", "requested" (with "error" or
// "ticket"), "launch", "dialog" (with "shown" and, when not shown, "reason"),
// "rated".
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/Services.h"

namespace sdk {

class ReviewFlowLaunch;

enum class ReviewErrorCode { None, ServiceUnavailable, InvalidRequest, InternalError };
const char* ReviewErrorCodeName(ReviewErrorCode code);

class ReviewService {
 public:
  static constexpr const char* kNetwork = "review";
  static ReviewService& Get();

  // The error every later request completes with (None: requests succeed).
  ReviewErrorCode requestError = ReviewErrorCode::None;
  double minSecondsBetweenDialogs = 600;

  // --- Used by ReviewManager. ---
  std::uint64_t NextManagerId() { return ++managers_; }
  // A new ticket, or nothing with the configured error.
  std::optional<std::uint64_t> IssueTicket(ReviewErrorCode& error);
  // Decides a launch; completes it now (quiet) or when the dialog is answered.
  void Launch(std::uint64_t ticket, const std::shared_ptr<ReviewFlowLaunch>& launch);
  // Runs `action` during the next frame unless the service was reset in between.
  void Later(std::function<void()> action);
  void Trace(const std::string& event, nlohmann::json fields) const;

  // Forgets tickets, the last dialog time and the settings. For a new run or test.
  void Reset();

 private:
  // Made by the engine's services (Get), posting to that engine's main-thread queue.
 public:
  explicit ReviewService(engine::Services& services) : queue_(&services.Get<engine::MainThreadQueue>()) {}

 private:
  engine::MainThreadQueue* queue_;
  std::uint64_t managers_ = 0;
  std::uint64_t tickets_ = 0;
  std::set<std::uint64_t> issued_;
  std::optional<double> lastDialog_;
  std::uint64_t generation_ = 0;
};

}  // namespace sdk
