// The review stand-in: a ticket requested asynchronously (or an error), a
// launch with it, and how often a dialog is put up.
#include <gtest/gtest.h>

#include "AdSdkFixture.h"
#include "platform/engine/Routine.h"
#include "platform/sdk/ReviewManager.h"

namespace {

using sdk::ReviewErrorCode;
using sdk::ReviewManager;
using sdk::ReviewService;

// Drives the in-process review service through ReviewManager in two stages: a request that later
// yields a ticket or an error, then a launch that spends the ticket and may put up a dialog. The
// two helpers run frames until a stage is done, and Launch takes its ticket by value, so a test
// can replay an old one or make one up. Outcomes are read from the returned objects and from the
// SDK trace. The last test runs the same sequence as a coroutine.
class ReviewServiceTest : public testing_support::AdSdkFixture {
 protected:
  // Requests a flow and waits for it.
  std::shared_ptr<sdk::ReviewFlowRequest> Request(ReviewManager& m) {
    auto r = m.RequestReviewFlow();
    EXPECT_FALSE(r->isDone()) << "never completes inside the call";
    EXPECT_TRUE(FramesUntil([&] { return r->isDone(); }, 10));
    return r;
  }
  std::shared_ptr<sdk::ReviewFlowLaunch> Launch(ReviewManager& m, sdk::ReviewTicket t) {
    auto l = m.LaunchReviewFlow(t);
    EXPECT_TRUE(FramesUntil([&] { return l->isDone(); }, 10));
    return l;
  }
};

TEST_F(ReviewServiceTest, ATicketComesLaterAndALaunchPutsUpOneDialog) {
  ReviewManager m;
  auto r = Request(m);
  EXPECT_EQ(r->error(), ReviewErrorCode::None);
  ASSERT_TRUE(r->ticket());
  auto l = Launch(m, *r->ticket());
  EXPECT_TRUE(l->dialogShown());
  EXPECT_EQ(l->stars(), 0) << "without a window nobody rates";
  const auto dialogs = sdk::SdkTrace::Get().Find("dialog", ReviewService::kNetwork);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0]["shown"], true);
}

TEST_F(ReviewServiceTest, AFailedRequestGivesAnErrorAndNoTicket) {
  ReviewService::Get().requestError = ReviewErrorCode::ServiceUnavailable;
  ReviewManager m;
  auto r = Request(m);
  EXPECT_EQ(r->error(), ReviewErrorCode::ServiceUnavailable);
  EXPECT_FALSE(r->ticket());
  EXPECT_EQ(sdk::SdkTrace::Get().Find("requested")[0]["error"], "ServiceUnavailable");
}

TEST_F(ReviewServiceTest, DialogsAreSpacedAndATicketServesOneLaunch) {
  ReviewService::Get().minSecondsBetweenDialogs = 2;
  ReviewManager first, second, third;
  auto t1 = Request(first)->ticket();
  auto t2 = Request(second)->ticket();
  ASSERT_TRUE(t1 && t2);
  EXPECT_NE(first.id(), second.id()) << "each prompt has its own manager";
  EXPECT_NE(t1->id, t2->id);
  struct Row {
    const char* why;
    ReviewManager* manager;
    sdk::ReviewTicket ticket;
    float waitBefore;
    bool shown;
    const char* reason;
  };
  // The rows share one service and depend on their order. Row two comes about 0.5 s after the
  // shown dialog, inside the 2 s spacing. Row three waits 2 s more, so only its spent ticket can
  // explain the refusal, and row four needs no wait because nothing was shown since.
  const Row rows[] = {
      {"the first launch shows", &first, *t1, 0, true, nullptr},
      {"too soon after it", &second, *t2, 0.5f, false, "too soon"},
      {"a ticket serves one launch", &first, *t1, 2, false, "ticket"},
      {"an unknown ticket", &third, sdk::ReviewTicket{999}, 0, false, "ticket"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    Seconds(r.waitBefore);
    auto l = Launch(*r.manager, r.ticket);
    EXPECT_EQ(l->dialogShown(), r.shown);
    // The newest entry belongs to this launch only if refusals are traced too: "too soon" cannot
    // come from the first launch's entry, which carries no reason.
    const auto dialog = sdk::SdkTrace::Get().Find("dialog", ReviewService::kNetwork).back();
    EXPECT_EQ(dialog.value("reason", ""), r.reason ? r.reason : "");
  }
  // Once the spacing has passed, a fresh ticket shows again.
  Seconds(2);
  auto t3 = Request(third)->ticket();
  ASSERT_TRUE(t3);
  EXPECT_TRUE(Launch(third, *t3)->dialogShown());
}

// A step routine that asks for a review the way a prompt does: request, wait, launch, wait.
class Prompt : public engine::Component {
 public:
  std::vector<std::string> steps;
  // The manager, request and launch are locals of the coroutine, so they stay alive across both
  // waits. A missing ticket ends the routine before any launch, leaving "error" as its only step.
  engine::Routine Ask() {
    auto manager = std::make_shared<ReviewManager>();
    auto request = manager->RequestReviewFlow();
    co_await engine::WaitFor{request->operation};
    if (!request->ticket()) {
      steps.push_back("error");
      co_return;
    }
    steps.push_back("ticket");
    auto launch = manager->LaunchReviewFlow(*request->ticket());
    co_await engine::WaitFor{launch->operation};
    if (launch->dialogShown()) steps.push_back("dialog");
    else steps.push_back("quiet");
  }
};

TEST_F(ReviewServiceTest, AStepRoutineWaitsForTheRequestAndTheLaunch) {
  auto* prompt = Create("Prompt")->AddComponent<Prompt>();
  prompt->StartRoutine(prompt->Ask(), "RequestReviews");
  // The request never completes inside its own call, so the routine is still suspended at its
  // first wait and has recorded nothing.
  EXPECT_TRUE(prompt->steps.empty());
  Frames(4);
  EXPECT_EQ(prompt->steps, (std::vector<std::string>{"ticket", "dialog"}));

  ReviewService::Get().requestError = ReviewErrorCode::InternalError;
  prompt->steps.clear();
  prompt->StartRoutine(prompt->Ask(), "RequestReviews");
  Frames(4);
  EXPECT_EQ(prompt->steps, (std::vector<std::string>{"error"}));
}

}  // namespace
