/*
 * Starts the two review steps: each call writes a trace line, queues the real work through
 * ReviewService::Later and returns a shared result object that is filled in later.
 */
#include "platform/sdk/ReviewManager.h"

namespace sdk {

ReviewManager::ReviewManager() : id_(ReviewService::Get().NextManagerId()) {}

std::shared_ptr<ReviewFlowRequest> ReviewManager::RequestReviewFlow() {
  auto request = std::make_shared<ReviewFlowRequest>();
  ReviewService& service = ReviewService::Get();
  service.Trace("request", {{"manager", id_}});
  // The closure holds the result and a copy of the id, so the manager may be gone by then. The
  // result is filled in before Complete, so whoever waits sees it.
  service.Later([request, manager = id_] {
    ReviewService& s = ReviewService::Get();
    ReviewErrorCode error = ReviewErrorCode::None;
    if (auto ticket = s.IssueTicket(error)) {
      request->ticket_ = ReviewTicket{*ticket};
      s.Trace("requested", {{"manager", manager}, {"ticket", *ticket}});
    } else {
      request->error_ = error;
      s.Trace("requested", {{"manager", manager}, {"error", ReviewErrorCodeName(error)}});
    }
    request->operation->Complete();
  });
  return request;
}

std::shared_ptr<ReviewFlowLaunch> ReviewManager::LaunchReviewFlow(const ReviewTicket& ticket) {
  auto launch = std::make_shared<ReviewFlowLaunch>();
  ReviewService::Get().Trace("launch", {{"manager", id_}, {"ticket", ticket.id}});
  ReviewService::Get().Later([launch, ticket] { ReviewService::Get().Launch(ticket.id, launch); });
  return launch;
}

}  // namespace sdk
