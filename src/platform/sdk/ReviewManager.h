#pragma once
// The in-app review SDK stand-in, as the game uses it: create a manager for one
// prompt, request a review flow (an asynchronous operation that completes with an
// error code and, without error, a ticket), then launch the flow with the ticket
// (asynchronous too). Whether a rating dialog really appears, and how often, is
// the review service's decision (ReviewService); the launch completes either way.
// Both operations complete on the main thread, never inside the call; a step
// routine waits for one with `co_await engine::WaitFor{request->operation}`.
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/engine/AsyncOperation.h"
#include "platform/sdk/ReviewService.h"

namespace sdk {

// Permission to show one review dialog; good for one launch.
struct ReviewTicket {
  std::uint64_t id = 0;
};

class ReviewFlowRequest {
 public:
  // Completes when the request has its answer.
  const engine::AsyncHandle operation = std::make_shared<engine::AsyncOperation>();
  bool isDone() const { return operation->isDone(); }
  // None once done without error.
  ReviewErrorCode error() const { return error_; }
  // The ticket, once done without error.
  const std::optional<ReviewTicket>& ticket() const { return ticket_; }

 private:
  friend class ReviewManager;
  ReviewErrorCode error_ = ReviewErrorCode::None;
  std::optional<ReviewTicket> ticket_;
};

class ReviewFlowLaunch {
 public:
  // Completes when the flow is over (at once, or when the player answers the dialog).
  const engine::AsyncHandle operation = std::make_shared<engine::AsyncOperation>();
  bool isDone() const { return operation->isDone(); }
  // A dialog was put up for this launch.
  bool dialogShown() const { return shown_; }
  // The stars chosen (1..5), 0 when none were.
  int stars() const { return stars_; }

 private:
  friend class ReviewManager;
  friend class ReviewService;
  bool shown_ = false;
  int stars_ = 0;
};

class ReviewManager {
 public:
  ReviewManager();
  std::shared_ptr<ReviewFlowRequest> RequestReviewFlow();
  std::shared_ptr<ReviewFlowLaunch> LaunchReviewFlow(const ReviewTicket& ticket);
  // This manager's number (each manager gets the next one).
  std::uint64_t id() const { return id_; }

 private:
  std::uint64_t id_;
};

}  // namespace sdk
