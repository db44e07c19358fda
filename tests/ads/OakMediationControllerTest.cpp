// The second network's controller through RemoteValues, both SDK stand-ins and
// the ad exchange: start-up and its 2 s wait, the load back-off, the fallback on
// the first network, the rewarded completion action, banners and square banners,
// the paid-impression report, and a seeded property test over random event
// sequences from both networks.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <sstream>

#include "ads/AcornAdsController.h"
#include "ads/InterstitialAdHandler.h"
#include "ads/OakMediationController.h"
#include "ads/RemoteValues.h"
#include "analytics/AttributionHandler.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/sdk/AcornRewardedAd.h"
#include "platform/sdk/AdProfile.h"
#include "platform/sdk/OakMediationDebugger.h"
#include "platform/sdk/OakSdk.h"
#include "platform/sdk/SdkTrace.h"
#include "platform/sdk/TestAdView.h"
#include "platform/ui/UISystem.h"
#include "support/AdsFixture.h"

namespace {

using sdk::OakSdk;
using sdk::TestAdView;
using Pos = OakMediationController::MRECBannerPosition;

// Answers come at once; ads close themselves soon; a rewarded ad counts down 0.3 s.
const char* kQuickFillShort =
    R"({"default": {"fill": 1, "latency": 0, "duration": 0.3, "closeAfter": 0.1, "revenue": 0.5}})";

// Fixture for the tests below. Most of them call Started(), which builds the whole set-up and
// returns the second network's controller; table-driven tests call StartAgain() first in each
// case, so that trace lines, log and stored settings of one case don't count in the next. Answers
// depend on the profile in force when a load is asked for, so a test that needs other answers
// calls UseProfile before Started().
class OakMediationControllerTest : public testing_support::AdsFixture {
 protected:
  OakMediationControllerTest() : AdsFixture(kQuickFillShort, 4000) {}
  // A profile where one network's format never fills and everything else fills at once.
  static std::string NeverFills(const std::string& network, const std::string& format) {
    // The rule overrides the default for one network and format only: NeverFills("OAK",
    // "interstitial") leaves rewarded ads, banners and all of the first network filling at once.
    // The error text "NoFill" is what the tests later look for in the log and the debugger's
    // report.
    return R"({"default": {"fill": 1, "latency": 0, "duration": 0.3, "closeAfter": 0.1},
               "rules": [{"network": ")" +
           network + R"(", "format": ")" + format + R"(", "fill": 0, "error": "NoFill"}]})";
  }
  // RemoteValues with both controllers, started, the second network's formats created and loaded.
  OakMediationController& Started(int removeAds = 0, Pos mrecPosition = Pos::TopLeft) {
    // The stored value has to be there before the controllers start, because start-up reads it to
    // decide which formats to create.
    E().prefs().SetInt("RemoveAds", removeAds);
    // The position is set while RemoteValues is being built, so it is in place when the square
    // banner is created about 2 s later.
    CreateRemoteValues([&](RemoteValues&) { oak->MREC_Banner_Pos = mrecPosition; });
    Create("Attribution")->AddComponent<AttributionHandler>();
    auto* handler = Create("InterstitialAdHandler")->AddComponent<InterstitialAdHandler>();
    panel = Create("Panel");
    handler->InterBreakPanel = panel;
    // Covers the 2 s the controller waits after the SDK is ready, plus half a second for the first
    // loads, which the quick profile answers without latency.
    Seconds(2.5f);
    return *oak;
  }
  // Steps until no ad is on screen and the first network has cleared its flag.
  void UntilQuiet() {
    // A failed ASSERT returns from this helper only; the calling test carries on to its own
    // checks.
    ASSERT_TRUE(Until([] { return !TestAdView::Current(); }));
    // The first network's ShowingAd flag is cleared one second after a dismissal, so 1.2 s leaves
    // a margin of 0.2 s.
    Seconds(1.2f);
  }
  // True only for an ad that could be shown now. A unit the SDK has no state for gives null and
  // counts as not ready, and so does an ad already on screen.
  bool OakReady(const char* format, const std::string& unit) {
    const OakSdk::FullScreenState* s = OakSdk::Get().FullScreen(format, unit);
    return s && s->ready && !s->showing;
  }

  // The loading panel handed to InterstitialAdHandler. Started() creates it anew each time, so it
  // is null before the first call and must not be kept across StartAgain().
  engine::Object* panel = nullptr;
};

// Walks through start-up in small time steps: the key after one frame, readiness and consent two
// frames later, silence for 1.9 s, and the loads by 2.1 s. The list of formats is compared in
// order, so both a missing and an extra load fail the case.
TEST_F(OakMediationControllerTest, StartUpWaitsForTheSdkThenTwoSecondsAndReadsTheStoredRemoveAds) {
  struct Case {
    int removeAds;
    std::vector<std::string> formats;  // created or loaded, in order
  } cases[] = {
      {0, {"banner", "interstitial", "mrec", "rewarded"}},
      {1, {"rewarded"}},  // ads removed: only the rewarded ad is set up
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.removeAds);
    StartAgain();
    E().prefs().SetInt("RemoveAds", c.removeAds);
    CreateRemoteValues();
    Frames(1);
    ASSERT_EQ(Traced("OAK", "set_sdk_key").size(), 1u);
    // The trace records the key only by its length and a short fingerprint, which is enough to
    // tell that a key was set without writing it out.
    const nlohmann::json key = Traced("OAK", "set_sdk_key")[0];
    EXPECT_EQ(key["length"], 86);
    EXPECT_EQ(key["fingerprint"].get<std::string>().size(), 8u);
    Frames(2);
    EXPECT_TRUE(engine::Log::Contains("OAK SDK Initialized"));
    EXPECT_TRUE(OakSdk::Get().hasUserConsent());
    // 1.9 s and then 0.2 s put the two checks on either side of the 2 s mark: no load may have
    // gone out at 1.9 s, and all of them must have by 2.1 s.
    Seconds(1.9f);
    EXPECT_TRUE(Traced("OAK", "load").empty()) << "nothing loads in the first 2 s after readiness";
    Seconds(0.2f);
    std::vector<std::string> formats;
    for (auto& l : Traced("OAK", "load")) formats.push_back(l.value("format", ""));
    EXPECT_EQ(formats, c.formats);

    // The key itself is in no trace line and no log line.
    for (auto& l : sdk::SdkTrace::Get().Lines()) EXPECT_EQ(l.dump().find(oak->OakSdkKey), std::string::npos);
    for (auto& l : engine::Log::Lines()) EXPECT_EQ(l.text.find(oak->OakSdkKey), std::string::npos);
  }
}

// Checks the wait between loads from the trace's time stamps, for the interstitial and the
// rewarded ad in turn. Each case goes through three stages: steady failure up to the longest wait,
// recovery that sets the count back to zero, and a new failure that starts again at 2 s.
TEST_F(OakMediationControllerTest, FailedLoadsBackOffFromTwoToSixtyFourSecondsAndASuccessStartsAgain) {
  struct Case {
    const char* format;
    // A pointer to member lets one loop read either format's retry counter, as o.*c.attempt.
    int OakMediationController::*attempt;
    const char* text;
  } cases[] = {
      {"interstitial", &OakMediationController::interstitialRetryAttempt,
       "OAK Interstitial failed to load with error code: NoFill"},
      {"rewarded", &OakMediationController::rewardedRetryAttempt,
       "OAK Rewarded ad failed to load with error code: NoFill"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    StartAgain();
    UseProfile(NeverFills("OAK", c.format));
    OakMediationController& o = Started();
    // The first load and seven retries.
    ASSERT_TRUE(Until([&] { return Traced("OAK", "load", c.format).size() >= 8; }, 200 * 60));
    // Each wait is the difference between neighbouring load times, rounded because time moves in
    // frames. Loads at about 2, 4, 8 and 16 s, for example, give waits of 2, 4 and 8.
    const auto loads = Traced("OAK", "load", c.format);
    std::vector<int> waits;
    for (std::size_t i = 1; i < loads.size(); ++i)
      waits.push_back(int(std::lround(loads[i]["t"].get<double>() - loads[i - 1]["t"].get<double>())));
    // The wait doubles with each failure up to the sixth, 2^6 = 64, and stays there for the
    // seventh. Together the seven waits take 190 s, which is why the step limit above is as high
    // as 200 * 60.
    EXPECT_EQ(waits, (std::vector<int>{2, 4, 8, 16, 32, 64, 64}));
    // The counter itself isn't capped: seven failures have been counted when the eighth load goes
    // out.
    EXPECT_EQ(o.*c.attempt, 7);
    EXPECT_TRUE(engine::Log::Contains(c.text));

    // The network fills again: the next retry loads, the count starts again, and after a
    // show and a dismissal the next failure waits 2 s.
    UseProfile(kQuickFillShort);
    const std::string unit = c.format == std::string("interstitial") ? o.InterstitialAdUnitId : o.RewardedAdUnitId;
    // The retry already scheduled may be up to 64 s away, so the limit has to be longer than that.
    ASSERT_TRUE(Until([&] { return OakReady(c.format, unit); }, 70 * 60));
    EXPECT_EQ(o.*c.attempt, 0);
    // The ad that is ready now stays ready; the failing profile only meets the load that follows
    // its dismissal.
    UseProfile(NeverFills("OAK", c.format));
    // Wrapping the literal in std::string compares the text; comparing two const char* would
    // compare addresses.
    if (c.format == std::string("interstitial")) o.ShowInterstitial();
    else o.ShowRewardedAd([] {});
    ASSERT_TRUE(Until([] { return TestAdView::Current() != nullptr; }));
    ASSERT_TRUE(Until([] { return !TestAdView::Current(); }));
    // With the trace cleared, the first load seen is the one the dismissal asks for. Its failure
    // raises the count from 0 to 1, and the second load comes 2 s later.
    sdk::SdkTrace::Get().ClearLines();
    ASSERT_TRUE(Until([&] { return Traced("OAK", "load", c.format).size() >= 2; }, 10 * 60));
    const auto again = Traced("OAK", "load", c.format);
    EXPECT_EQ(std::lround(again[1]["t"].get<double>() - again[0]["t"].get<double>()), 2);
    EXPECT_EQ(o.*c.attempt, 1);
  }
}

// The pacing rule holds an interstitial back when DelayTimer is on, ShowAdNow is false and the
// call isn't direct. Only a show let through by ShowAdNow with the timer on starts a new period:
// with the timer off, or on a direct call, ShowAdNow and the running time stay as they were.
TEST_F(OakMediationControllerTest, TheInterstitialShowsHereOrFallsBackOnTheFirstNetworkUnderThePacingRule) {
  struct Case {
    const char* name;
    bool oakFills;
    bool delayTimer, showAdNow, direct;
    const char* shownBy;  // network whose interstitial shows, or "" for none
    bool paceReset;       // ShowAdNow, the timer and the direct flag start a new period
  } cases[] = {
      {"second network ready", true, false, true, false, "OAK", false},
      {"second network without an ad", false, false, true, false, "Acorn", false},
      {"pacing period not over", true, true, false, false, "", false},
      {"pacing period over", true, true, true, false, "OAK", true},
      {"direct call passes the pacing rule", true, true, false, true, "OAK", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartAgain();
    if (!c.oakFills) UseProfile(NeverFills("OAK", "interstitial"));
    OakMediationController& o = Started();
    // The first network must have an ad in hand in every case. The fallback needs one to show, and
    // where "Acorn" isn't expected its absence then means it wasn't asked, not that it had
    // nothing.
    ASSERT_TRUE(Until([&] { return acorn->interstitialAd != nullptr; }));
    RemoteValues& rv = *RemoteValues::Instance;
    rv.LoadRemoteValues.DelayAds_Work.DelayTimer = c.delayTimer;
    rv.ShowAdNow = c.showAdNow;
    rv.Direct_Interstitial_Call = c.direct;
    // Any value other than 0 would do: it tells a period that was restarted (0) from one left
    // alone (still 5).
    rv.currentTimeDelayAdTimer = 5;
    // The panel has to be visible beforehand, or the later check that the dismissal hides it would
    // pass without anything being hidden.
    panel->SetActive(true);
    sdk::SdkTrace::Get().ClearLines();
    o.ShowInterstitial();
    if (c.paceReset) {
      EXPECT_FALSE(rv.ShowAdNow);
      EXPECT_EQ(rv.currentTimeDelayAdTimer, 0);
    } else {
      EXPECT_EQ(rv.ShowAdNow, c.showAdNow);
      EXPECT_EQ(rv.currentTimeDelayAdTimer, 5);
    }
    Frames(2);
    const bool oakShown = !Traced("OAK", "displayed", "interstitial").empty();
    const bool acornShown = !Traced("Acorn", "opened", "interstitial").empty();
    EXPECT_EQ(oakShown, c.shownBy == std::string("OAK"));
    EXPECT_EQ(acornShown, c.shownBy == std::string("Acorn"));
    if (c.shownBy == std::string("Acorn")) {
      EXPECT_TRUE(engine::Log::Contains("OAK Interstitial Ad not ready"));
    }
    if (c.shownBy == std::string("OAK")) {
      EXPECT_TRUE(acorn->ShowingAd) << "the second network keeps the first one's flag while its ad is up";
      EXPECT_FALSE(acorn->CallAd);
      ASSERT_TRUE(Until([] { return !TestAdView::Current(); }));
      Frames(2);
      EXPECT_FALSE(panel->activeSelf()) << "the dismissal hides the loading panel";
      EXPECT_TRUE(acorn->ShowingAd) << "cleared a second after the dismissal";
      Seconds(1.1f);
      EXPECT_FALSE(acorn->ShowingAd);
      EXPECT_FALSE(Traced("OAK", "load", "interstitial").empty()) << "the dismissal loads the next one";
    }
  }
}

// The rewarded completion action in each order of events that matters.
TEST_F(OakMediationControllerTest, TheRewardedActionRunsOnceAndOnlyWhenARewardArrives) {
  struct Case {
    const char* name;
    std::string profile;
    std::function<void()> play;  // what happens after ShowRewardedAd(action)
    int granted;
  };
  // Closes the ad before its 0.3 s countdown ends, so no reward is earned; the three frames let
  // the dismissal reach the controller before a case raises a late reward.
  auto closeEarly = [this] {
    ASSERT_TRUE(Until([] { return TestAdView::Current() != nullptr; }));
    TestAdView::Current()->Close();
    Frames(3);
  };
  auto watch = [this] { UntilQuiet(); };
  // Raises the reward event directly on the SDK's event, without an ad on screen, as a duplicated
  // or late callback would arrive.
  auto raiseReward = [this] {
    OakSdk::Get().Rewarded.OnAdReceivedRewardEvent.Raise(oak->RewardedAdUnitId, sdk::OakReward{}, sdk::AdInfo{});
  };
  const Case cases[] = {
      {"watched to the end", kQuickFillShort, watch, 1},
      {"closed before the reward", kQuickFillShort, closeEarly, 0},
      {"reward received twice", kQuickFillShort,
       [&] {
         watch();
         raiseReward();
       },
       1},
      {"dismissed first, reward late and twice", kQuickFillShort,
       [&] {
         closeEarly();
         raiseReward();
         raiseReward();
       },
       1},
      // The first network shows and pays; a stray reward here later finds the action spent.
      {"handed to the first network", NeverFills("OAK", "rewarded"),
       [&] {
         watch();
         raiseReward();
       },
       1},
      {"neither network has an ad", R"({"default": {"fill": 0, "latency": 0}})", watch, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartAgain();
    UseProfile(c.profile);
    OakMediationController& o = Started();
    Seconds(0.5f);
    int granted = 0;
    sdk::SdkTrace::Get().ClearLines();
    o.ShowRewardedAd([&] { ++granted; });
    // The flag goes up with the request itself, before any ad is on screen, and even in the last
    // case, where neither network has one.
    EXPECT_TRUE(acorn->ShowingAd);
    c.play();
    EXPECT_EQ(granted, c.granted);
    // Only the last two cases use another profile, and in both the second network has no rewarded
    // ad to show.
    if (c.profile != kQuickFillShort) {
      EXPECT_FALSE(Traced("OAK", "load", "rewarded").empty()) << "not ready: a new load is asked for";
    }
  }
}

TEST_F(OakMediationControllerTest, AFailedShowNeverGrantsAndASkippedActionIsReplacedByTheNextShow) {
  OakMediationController& o = Started();
  // Another full-screen ad is up: the second network's show fails.
  ASSERT_TRUE(TestAdView::Open({}, {}));
  int first = 0, second = 0;
  o.ShowRewardedAd([&] { ++first; });
  Frames(3);
  EXPECT_EQ(Traced("OAK", "display_failed", "rewarded").size(), 1u);
  EXPECT_TRUE(engine::Log::Contains("OAK Rewarded ad failed to display with error code: AdShowing"));
  TestAdView::Current()->Close();
  Seconds(0.5f);
  EXPECT_EQ(first, 0);
  ASSERT_TRUE(OakReady(OakSdk::kRewarded, o.RewardedAdUnitId)) << "the failure loaded a new ad";

  // The stored action stays until the next show replaces it; only the new one is granted.
  ASSERT_TRUE(o.RewardedCallBack);
  o.ShowRewardedAd([&] { ++second; });
  UntilQuiet();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_TRUE(engine::Log::Contains("OAK Rewarded ad received reward"));
}

TEST_F(OakMediationControllerTest, EachPaidImpressionGoesToTheEventServiceTwiceAndToAttribution) {
  UseProfile(R"({"default": {"fill": 1, "latency": 0, "duration": 0.2, "closeAfter": 0.1},
                 "rules": [{"network": "OAK", "format": "interstitial", "revenue": 0.0025}]})");
  OakMediationController& o = Started();
  ASSERT_TRUE(OakReady(OakSdk::kInterstitial, o.InterstitialAdUnitId));
  o.ShowInterstitial();
  UntilQuiet();
  EXPECT_TRUE(engine::Log::Contains("OAK Interstitial revenue paid"));

  std::vector<std::string> names;
  // Other events reach the same service, so only the two impression names are kept. Comparing the
  // collected list afterwards checks their order and that each was sent exactly once.
  for (auto& e : Received("event_analytics"))
    if (e["name"] == "ad_impression" || e["name"] == "paid_ad_impression") {
      names.push_back(e["name"]);
      const nlohmann::json& p = e["params"];
      EXPECT_EQ(p["ad_platform"], "OakMediation");
      EXPECT_EQ(p["ad_source"], OakSdk::kServingNetwork);
      EXPECT_EQ(p["ad_unit_name"], o.InterstitialAdUnitId);
      EXPECT_EQ(p["ad_format"], "INTER");
      EXPECT_DOUBLE_EQ(p["value"].get<double>(), 0.0025);
      EXPECT_EQ(p["currency"], "USD");
    }
  EXPECT_EQ(names, (std::vector<std::string>{"ad_impression", "paid_ad_impression"}));
  const auto records = Received("attribution", "ad_revenue");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]["params"]["source"], "oak_mediation_sdk");
  EXPECT_DOUBLE_EQ(records[0]["params"]["revenue"].get<double>(), 0.0025);
  EXPECT_EQ(records[0]["params"]["currency"], "USD");
  EXPECT_EQ(records[0]["params"]["network"], OakSdk::kServingNetwork);
  EXPECT_EQ(records[0]["params"]["unit"], "INTER_" + o.InterstitialAdUnitId);
}

TEST_F(OakMediationControllerTest, BannersMoveShowAndHideAtTheNinePositionsAndTheAdaptiveFlagSticks) {
  OakMediationController& o = Started(0, Pos::BottomRight);
  OakSdk& sdk = OakSdk::Get();
  const sdk::OakViewState* banner = sdk.ViewState(OakSdk::kBanner, o.BannerAdUnitId);
  const sdk::OakViewState* mrec = sdk.ViewState(OakSdk::kMRec, o.MRecAdUnitId);
  ASSERT_TRUE(banner && mrec);
  EXPECT_EQ(banner->position, sdk::OakAdPosition::BottomCenter) << "the banner is created bottom centre";
  EXPECT_EQ(mrec->position, sdk::OakAdPosition::BottomRight);
  EXPECT_TRUE(o.BannerLoaded);
  EXPECT_TRUE(sdk.VisibleBanners().empty()) << "created hidden";

  // The order of the steps matters. Seven positions come before BottomCenter to show that they
  // leave the flag unset, and TopLeft returns after it to show that the flag stays on for a
  // position that didn't set it.
  struct Step {
    Pos position;
    bool adaptive;  // "adaptive_banner" is "true" after this show
  } steps[] = {
      {Pos::TopLeft, false},     {Pos::TopRight, false},    {Pos::Centered, false},
      {Pos::CenterLeft, false},  {Pos::CenterRight, false}, {Pos::BottomLeft, false},
      {Pos::BottomRight, false}, {Pos::BottomCenter, true}, {Pos::TopLeft, true},  // set once, never set back
      {Pos::TopCenter, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(int(s.position));
    o.Show_OAK_Banner(s.position);
    const auto visible = sdk.VisibleBanners();
    ASSERT_EQ(visible.size(), 1u);
    // The controller's and the SDK's position enums are compared by number, so the two must keep
    // the same values for all nine positions.
    EXPECT_EQ(int(visible[0].position), int(s.position));
    EXPECT_EQ(visible[0].adaptive, s.adaptive);
    EXPECT_EQ(visible[0].format, OakSdk::kBanner);
    EXPECT_EQ(visible[0].unit, o.BannerAdUnitId);
  }
  o.Hide_OAK_Banner();
  EXPECT_TRUE(sdk.VisibleBanners().empty());

  o.ShowOakSqaureBanner(Pos::TopLeft);
  auto visible = sdk.VisibleBanners();
  ASSERT_EQ(visible.size(), 1u);
  EXPECT_EQ(visible[0].format, OakSdk::kMRec);
  EXPECT_EQ(visible[0].position, sdk::OakAdPosition::TopLeft);
  EXPECT_EQ(visible[0].width, 300);
  EXPECT_EQ(visible[0].height, 250);
  o.HideOakSqaureBanner();
  EXPECT_TRUE(sdk.VisibleBanners().empty());
  Frames(2);
  // The banner's first visible impression and the square banner's were each paid once.
  EXPECT_EQ(Traced("OAK", "revenue_paid", "banner").size(), 1u);
  EXPECT_EQ(Traced("OAK", "revenue_paid", "mrec").size(), 1u);
}

TEST_F(OakMediationControllerTest, StoredRemoveAdsStopsBannersAndInterstitialsButNotRewardedAds) {
  OakMediationController& o = Started(1);
  // With ads removed the first network may load no interstitial at all, so its "initialized" line
  // is accepted as the sign that it is up.
  ASSERT_TRUE(Until([&] { return acorn->interstitialAd != nullptr || Traced("Acorn", "initialized").size(); }));
  sdk::SdkTrace::Get().ClearLines();
  o.Show_OAK_Banner(Pos::BottomCenter);
  o.Hide_OAK_Banner();
  o.ShowOakSqaureBanner(Pos::TopLeft);
  o.HideOakSqaureBanner();
  o.ShowInterstitial();
  Frames(2);
  EXPECT_TRUE(Traced("OAK", "show").empty());
  EXPECT_TRUE(Traced("OAK", "hide").empty());
  // Not even a readiness query reaches the SDK: ShowInterstitial leaves before asking, and so
  // before the point where it would fall back.
  EXPECT_TRUE(Traced("OAK", "is_ready").empty());
  EXPECT_TRUE(Traced("Acorn", "show").empty()) << "no fallback either";
  int granted = 0;
  o.ShowRewardedAd([&] { ++granted; });
  UntilQuiet();
  EXPECT_EQ(granted, 1);
}

TEST_F(OakMediationControllerTest, AnOutOfRangeSquareBannerPositionBecomesCenterLeft) {
  // The cast gives a value outside the nine named positions, such as a wrongly stored setting
  // could hold.
  OakMediationController& o = Started(0, Pos(12));
  const sdk::OakViewState* mrec = OakSdk::Get().ViewState(OakSdk::kMRec, o.MRecAdUnitId);
  ASSERT_TRUE(mrec);
  EXPECT_EQ(mrec->position, sdk::OakAdPosition::CenterLeft);
}

TEST_F(OakMediationControllerTest, TheDebuggerListsBothNetworksTheirUnitsAndTheExchangesDecisions) {
  UseProfile(NeverFills("OAK", "interstitial"));
  OakMediationController& o = Started();
  // Leaves time for at least one load to fail and be retried, so that the error and a retry count
  // above 0 are there to report.
  Seconds(3);
  o.Show_Oak_Debugger();
  ASSERT_TRUE(sdk::OakMediationDebugger::Current());
  std::string report;
  for (const std::string& l : sdk::OakMediationDebugger::Report()) report += l + "\n";
  EXPECT_NE(report.find("OAK   started: yes"), std::string::npos) << report;
  EXPECT_NE(report.find("Acorn   started: yes"), std::string::npos) << report;
  EXPECT_NE(report.find(o.InterstitialAdUnitId), std::string::npos) << report;
  EXPECT_NE(report.find("NoFill"), std::string::npos) << report;
  EXPECT_NE(report.find("Exchange: last decisions"), std::string::npos) << report;
  EXPECT_EQ(report.find(o.OakSdkKey), std::string::npos) << "the key is never shown";
  // The second network's interstitial row: its unit, nothing loaded, the last error and the retry count.
  std::vector<std::vector<std::string>> rows;
  for (const std::string& l : sdk::OakMediationDebugger::Report()) {
    std::istringstream words(l);
    std::vector<std::string> w{std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
    // A row of the table splits into five words; the second is the unit, the fourth the last error
    // and the fifth the retry count. Matching the unit as well leaves out the first network's
    // interstitial row.
    if (w.size() == 5 && w[0] == "interstitial" && w[1] == o.InterstitialAdUnitId) rows.push_back(w);
  }
  ASSERT_EQ(rows.size(), 1u) << report;
  EXPECT_EQ(rows[0][3], "NoFill");
  EXPECT_EQ(rows[0][4], std::to_string(o.interstitialRetryAttempt));
  EXPECT_GT(o.interstitialRetryAttempt, 0);
  sdk::OakMediationDebugger::Toggle();
  EXPECT_FALSE(sdk::OakMediationDebugger::Current());
}

// Random sequences of requests and events from both networks, with stray and
// duplicated callbacks: at most one full-screen ad is ever up, and every
// completion action runs at most once and only inside a reward event.
TEST_F(OakMediationControllerTest, PropertyRandomEventSequencesFromBothNetworks) {
  // A fill of 0.6 makes loads both succeed and fail, and the short times let 2000 sequences pass
  // through many whole ads.
  UseProfile(
      R"({"seed": 3, "default": {"fill": 0.6, "latency": 0.05, "timeout": 0.05, "duration": 0.1, "closeAfter": 0.05}})");
  sdk::AdExchange::Get().SetRequestTimeout(0.1);
  OakMediationController& o = Started();
  OakSdk& sdkOak = OakSdk::Get();
  // A fixed seed, used with % instead of a library distribution, gives the same choices on every
  // platform, so a failing sequence can be repeated.
  std::mt19937 random(20261224);
  bool strayReward = false;  // a reward event raised by the test itself
  std::vector<int> runs;
  int outsideReward = 0;
  // The trace line of an event is written right before its handlers run, so inside
  // an action the last line tells which event runs it.
  auto isRewardLine = [](const nlohmann::json& l) {
    const std::string n = l.value("network", ""), e = l.value("event", "");
    return (n == "OAK" && e == "reward") || (n == "Acorn" && e == "paid" && l.value("format", "") == "rewarded");
  };
  // Makes a completion action with its own slot in runs. The slot is captured as an index because
  // push_back may move the vector's elements, which would leave a reference or pointer dangling.
  auto action = [&] {
    const std::size_t k = runs.size();
    runs.push_back(0);
    return [&, k] {
      ++runs[k];
      const auto lines = sdk::SdkTrace::Get().Lines();
      if (!strayReward && (lines.empty() || !isRewardLine(lines.back()))) ++outsideReward;
    };
  };
  int up = 0, mostUp = 0;
  // Steps one frame and then reads the trace to keep count of the ads on screen. The lines are
  // cleared afterwards so that each is counted once, while up carries over between frames:
  // displayed, hidden, opened gives 1, 0, 1 and a maximum of 1, whereas displayed, opened would
  // give 2.
  auto frame = [&] {
    Frames(1);
    for (const auto& l : sdk::SdkTrace::Get().Lines()) {
      const std::string n = l.value("network", ""), e = l.value("event", "");
      if ((n == "OAK" && e == "displayed") || (n == "Acorn" && e == "opened")) mostUp = std::max(mostUp, ++up);
      if ((n == "OAK" && e == "hidden") || (n == "Acorn" && e == "closed")) --up;
    }
    sdk::SdkTrace::Get().ClearLines();
  };
  const int kSequences = 2000;
  for (int s = 0; s < kSequences; ++s) {
    // Three to eight steps, each followed by one to four frames, so requests and events land at
    // different points of a load, a show or a dismissal.
    const int steps = 3 + int(random() % 6);
    for (int i = 0; i < steps; ++i) {
      switch (random() % 8) {
        case 0: o.ShowRewardedAd(action()); break;
        case 1: acorn->ShowRewardedAd(action()); break;
        case 2: o.ShowInterstitial(); break;
        case 3: acorn->ShowInterstitialAd(); break;
        case 4:  // a duplicated or stray reward-received callback
          // The flag is up only while Raise runs its handlers, so an action run by this event is
          // accepted although no reward line precedes it in the trace.
          strayReward = true;
          sdkOak.Rewarded.OnAdReceivedRewardEvent.Raise(o.RewardedAdUnitId, sdk::OakReward{}, sdk::AdInfo{});
          strayReward = false;
          break;
        case 5: sdkOak.Rewarded.OnAdHiddenEvent.Raise(o.RewardedAdUnitId, sdk::AdInfo{}); break;  // a stray dismissal
        case 6:
          if (TestAdView* v = TestAdView::Current()) v->Close();
          break;
        default: acorn->ShowAppOpenAd(); break;
      }
      for (int f = int(random() % 4); f >= 0; --f) frame();
    }
    // Every sequence ends with no ad up.
    for (int f = 0; f < 600 && TestAdView::Current(); ++f) frame();
    ASSERT_FALSE(TestAdView::Current());
    // One more frame, so that the closing of the last ad is counted before the next sequence
    // begins.
    frame();
  }
  EXPECT_LE(mostUp, 1) << "at most one full-screen ad at a time across both networks";
  EXPECT_EQ(outsideReward, 0) << "an action ran outside a reward event";
  int granted = 0;
  for (std::size_t k = 0; k < runs.size(); ++k) {
    EXPECT_LE(runs[k], 1) << "action " << k << " ran more than once";
    granted += runs[k];
  }
  // The sequences reached both outcomes: granted actions and actions left without a reward.
  EXPECT_GT(granted, 50);
  // These two bounds make sure the checks above had something to check. With 5.5 steps on average,
  // 2000 sequences make about 11000 steps, a quarter of them rewarded requests, so some 2750
  // actions are shared between the two outcomes and 50 of each is a low bar.
  EXPECT_GT(int(runs.size()) - granted, 50);
}

}  // namespace
