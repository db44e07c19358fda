/*
 * Issues one-use tickets and turns a launch into a rating dialog or a quiet completion.
 * IssueTicket records a number in issued_, Launch consumes it and checks the time since
 * lastDialog_, and the launch is completed on the spot, by the dialog's answer or by a step queued
 * with Later. generation_ ties queued steps and dialog answers to the run they began in.
 */
#include "platform/sdk/ReviewService.h"

#include "platform/engine/Engine.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/render/Renderer.h"
#include "platform/sdk/ReviewDialog.h"
#include "platform/sdk/ReviewManager.h"
#include "platform/sdk/SdkTrace.h"

namespace sdk {

const char* ReviewErrorCodeName(ReviewErrorCode code) {
  switch (code) {
    case ReviewErrorCode::None: return "None";
    case ReviewErrorCode::ServiceUnavailable: return "ServiceUnavailable";
    case ReviewErrorCode::InvalidRequest: return "InvalidRequest";
    case ReviewErrorCode::InternalError: return "InternalError";
  }
  return "InternalError";
}

ReviewService& ReviewService::Get() { return engine::Services::Current().Get<ReviewService>(); }

void ReviewService::Trace(const std::string& event, nlohmann::json fields) const {
  SdkTrace::Get().Write({kNetwork, event, {}, {}, {}, std::move(fields)});
}

std::optional<std::uint64_t> ReviewService::IssueTicket(ReviewErrorCode& error) {
  error = requestError;
  if (error != ReviewErrorCode::None) return std::nullopt;
  // Numbers start at 1, so a default ReviewTicket with id 0 matches nothing. Reset keeps the
  // counter, so tickets from before it stay unknown.
  issued_.insert(++tickets_);
  return tickets_;
}

void ReviewService::Launch(std::uint64_t ticket, const std::shared_ptr<ReviewFlowLaunch>& launch) {
  engine::Engine* e = engine::Engine::TryGet();
  const double now = e ? e->realTime() : 0;
  const char* reason = nullptr;
  // The ticket is used up even when the launch is then refused as too soon. With the last dialog
  // at 100 s and a limit of 600, a launch at 650 is refused and one at 700 passes.
  if (issued_.erase(ticket) == 0) reason = "ticket";  // unknown, or launched before
  else if (lastDialog_ && now - *lastDialog_ < minSecondsBetweenDialogs) reason = "too soon";
  if (reason) {
    Trace("dialog", {{"ticket", ticket}, {"shown", false}, {"reason", reason}});
    launch->operation->Complete();
    return;
  }
  lastDialog_ = now;
  launch->shown_ = true;
  Trace("dialog", {{"ticket", ticket}, {"shown", true}});
  render::Renderer* r = render::Renderer::Get();
  const bool window = r && !r->headless();
  // Without a window, or when Open refuses, no answer will come, so the launch completes from the
  // queue with 0 stars.
  if (!window || !ReviewDialog::Open([this, launch, generation = generation_](int stars) {
        if (generation != generation_) return;
        launch->stars_ = stars;
        Trace("rated", {{"stars", stars}});
        launch->operation->Complete();
      }))
    Later([launch] { launch->operation->Complete(); });
}

void ReviewService::Later(std::function<void()> action) {
  queue_->Post([this, generation = generation_, action = std::move(action)] {
    if (generation == generation_ && action) action();
  });
}

void ReviewService::Reset() {
  ++generation_;
  requestError = ReviewErrorCode::None;
  minSecondsBetweenDialogs = 600;
  issued_.clear();
  lastDialog_.reset();
}

}  // namespace sdk
