// The first network's controller against the SDK stand-in and the ad exchange:
// start-up, the identifier waterfall, the interstitial, rewarded and app-open
// cycles, the paid-event report, the showing flag and the foreground reaction.
#include <gtest/gtest.h>

#include <algorithm>

#include "ads/AcornAdsController.h"
#include "ads/InterstitialAdHandler.h"
#include "ads/PlacementDecisions.h"
#include "ads/RemoteValues.h"
#include "analytics/AttributionHandler.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Time.h"
#include "platform/sdk/AcornAppOpenAd.h"
#include "platform/sdk/AcornInterstitialAd.h"
#include "platform/sdk/AcornRewardedAd.h"
#include "platform/sdk/AdProfile.h"
#include "platform/sdk/ProgressionAnalyticsService.h"
#include "platform/sdk/ReviewService.h"
#include "platform/sdk/SdkTrace.h"
#include "platform/ui/UISystem.h"
#include "support/AdsFixture.h"

namespace {

using sdk::AcornAds;

// Ads answer at once and close themselves after a short show.
const char* kQuickFill =
    R"({"default": {"fill": 1, "latency": 0, "duration": 0.5, "closeAfter": 0.2, "revenue": 1.5}})";

// With kQuickFill an ad arrives without latency, closes 0.2 s after its show and pays 1.5. Tests
// can therefore wait for a load or a close with Until instead of ending ads by hand, and they
// switch to another profile when a load has to fail.
class AcornAdsControllerTest : public testing_support::AdsFixture {
 protected:
  AcornAdsControllerTest() : AdsFixture(kQuickFill, 2000) {}
  // RemoteValues with the controller, its identifiers set, started and its first loads answered.
  AcornAdsController& Started(int removeAds = 0, bool testAds = false) {
    // The preference is stored before RemoteValues is created, because start-up picks the formats
    // to load by it: with 1 only the rewarded ad is requested, and a test that waits for an
    // interstitial would wait in vain.
    E().prefs().SetInt("RemoveAds", removeAds);
    CreateRemoteValues([&](RemoteValues& rv) {
      rv.TestAds = testAds;
      rv.LoadRemoteValues.AppOpen.OnPause_AppOpen.AdStatus = true;
      rv.LoadRemoteValues.AppOpen.OnPause_AppOpen.AdType = "Acorn";
    });
    Create("Attribution")->AddComponent<AttributionHandler>();
    // The loads begin in the frames below, not at creation, so lists replaced here are the ones
    // meant for the first requests. Tests that depend on exact identifiers call KeepIds again
    // afterwards.
    KeepIds();
    Frames(4);
    return *acorn;
  }
  // Keeps the test identifiers that the settings apply may have written away from the lists.
  void KeepIds() {
    // Three entries give a walk of the cursor through 0, 1 and 2, so a list that has been used up
    // leaves the cursor at 2. The app-open list has a single entry.
    acorn->Acorn_Interstitial_Id = {"inter-0", "inter-1", "inter-2"};
    acorn->Acorn_Rewarded_Id = {"reward-0", "reward-1", "reward-2"};
    acorn->Acorn_AppOpen_Id = {"open-0"};
  }
  // Trace lines of the first network with `event`, optionally only of `format`.
  static std::vector<nlohmann::json> Traced(const std::string& event, const std::string& format = "") {
    return AdsFixture::Traced("Acorn", event, format);
  }
  // The log lines after the line `from` (by index), in order, that start with `prefix`.
  static std::vector<std::string> LogSince(std::size_t from, const std::string& prefix = "") {
    // A search with rfind limited to position 0 can match at the start of the text only, which
    // makes it a prefix test; the default empty prefix keeps each line. The caller takes `from` as
    // the line count before its action: with 40 lines logged, 40 is the index of the first new
    // one.
    std::vector<std::string> out;
    const auto& lines = engine::Log::Lines();
    for (std::size_t i = from; i < lines.size(); ++i)
      if (lines[i].text.rfind(prefix, 0) == 0) out.push_back(lines[i].text);
    return out;
  }
};

TEST_F(AcornAdsControllerTest, StartUpConfiguresTheSdkAndLoadsByTheStoredRemoveAds) {
  struct Case {
    int removeAds;
    std::vector<std::string> formats;  // formats loaded after start, in order
  } cases[] = {{0, {"interstitial", "app_open", "rewarded"}}, {1, {"rewarded"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.removeAds);
    // Each row needs a fresh start, because the formats are chosen during start-up and the trace
    // of the previous row would add to the count.
    StartAgain();
    E().prefs().SetInt("RemoveAds", c.removeAds);
    CreateRemoteValues();
    EXPECT_EQ(AcornAdsController::Instance.get(), acorn);
    EXPECT_TRUE(Traced("load").empty()) << "nothing loads before the first frame";
    // One frame is enough for the configuration but not for a load; the loads come within the four
    // frames after it. Checking between the two keeps configuration and requests apart.
    Frames(1);
    EXPECT_TRUE(AcornAds::Get().appPauseOnBackground());
    EXPECT_TRUE(AcornAds::Get().raisesAdEventsOnMainThread());
    const auto& config = AcornAds::Get().requestConfiguration();
    EXPECT_EQ(config.TagForChildDirectedTreatment, -1);
    EXPECT_EQ(config.TestDeviceIds, (std::vector<std::string>{"SIMULATOR", AcornAdsController::kTestDeviceId}));
    EXPECT_TRUE(Traced("load").empty()) << "start-up itself requests no ad";
    Frames(4);
    EXPECT_TRUE(engine::Log::Contains("Acorn Initialization completed."));
    std::vector<std::string> formats;
    for (auto& l : Traced("load")) {
      formats.push_back(l.value("format", ""));
      // The whole array is compared, so a request with a second keyword fails as well as one with
      // none.
      EXPECT_EQ(l["keywords"], nlohmann::json::array({AcornAdsController::kRequestKeyword}));
    }
    // The vectors compare in order, so the interstitial has to be requested before the app-open ad
    // and the rewarded ad last. With RemoveAds at 1 the first two are missing and the rewarded ad
    // remains.
    EXPECT_EQ(formats, c.formats);
  }
}

TEST_F(AcornAdsControllerTest, FailedLoadsWalkTheIdentifiersAndStopAtTheLast) {
  // The profile has to be in place before Started, whose frames already issue the first loads. Its
  // rule fails the interstitial format whatever the unit, so no entry of the list can end the walk
  // early.
  UseProfile(R"({"default": {"fill": 1, "latency": 0},
                 "rules": [{"network": "Acorn", "format": "interstitial", "fill": 0, "error": "NoFill"}]})");
  AcornAdsController& a = Started();
  KeepIds();
  Frames(8);  // the first loads walk the list too; start again from the first entry
  a.currentInterstitialId = 0;
  // The trace is emptied, while the log is kept and read from an index; both ways limit the checks
  // below to the one request that follows.
  sdk::SdkTrace::Get().ClearLines();
  const std::size_t from = engine::Log::Lines().size();
  a.RequestAndLoadInterstitialAd();
  Frames(8);
  EXPECT_EQ(Units(Traced("load", "interstitial")), (std::vector<std::string>{"inter-0", "inter-1", "inter-2"}));
  // Three identifiers give three loads but just two lines with an index: the failures at 0 and 1
  // each move the cursor on, with a "Now Calling" line for 1 and 2, while the failure at 2 has no
  // next entry and logs the closing line instead. The cursor then stays at 2 and does not wrap to
  // 0.
  EXPECT_EQ(LogSince(from, "Failed"),
            (std::vector<std::string>{"Failed To load Acorn Interstitial = 0", "Failed To load Acorn Interstitial = 1",
                                      "Failed to load all Acorn Interstitials."}));
  EXPECT_EQ(LogSince(from, "Now Calling"),
            (std::vector<std::string>{"Now Calling Acorn Interstitial = 1", "Now Calling Acorn Interstitial = 2"}));
  EXPECT_EQ(a.currentInterstitialId, 2);
  EXPECT_FALSE(a.interstitialAd);

  // A later request uses the last identifier only and fails once more without walking.
  sdk::SdkTrace::Get().ClearLines();
  a.RequestAndLoadInterstitialAd();
  Frames(6);
  EXPECT_EQ(Units(Traced("load", "interstitial")), (std::vector<std::string>{"inter-2"}));
  EXPECT_EQ(a.currentInterstitialId, 2);
}

TEST_F(AcornAdsControllerTest, ASuccessKeepsTheCursorAndTestModeKeepsTheTestIdentifier) {
  // The first interstitial unit never fills: the second one loads and stays in use.
  UseProfile(R"({"default": {"fill": 1, "latency": 0},
                 "rules": [{"network": "Acorn", "unit": "inter-0", "fill": 0}]})");
  AcornAdsController& a = Started();
  KeepIds();
  a.currentInterstitialId = 0;
  sdk::SdkTrace::Get().ClearLines();
  a.RequestAndLoadInterstitialAd();
  ASSERT_TRUE(Until([&] { return a.interstitialAd != nullptr; }));
  // The load at index 0 fails and moves the cursor to 1, where the load succeeds. The cursor then
  // stays with the unit that worked instead of going back to 0.
  EXPECT_EQ(a.currentInterstitialId, 1);
  EXPECT_EQ(a.interstitialAd->unitId(), "inter-1");

  // Test mode: an empty answer moves the rewarded cursor, every load keeps the test unit.
  RemoteValues::Instance->TestAds = true;
  // The filter looks at the format, so only rewarded loads are answered with neither an ad nor an
  // error.
  AcornAds::Get().deliverNothing = [](const sdk::AdLoadRequest& r) { return r.format == "rewarded"; };
  sdk::SdkTrace::Get().ClearLines();
  a.currentRewardedId = 0;
  a.RequestAndLoadRewardedAd();
  Frames(8);
  // The three loads stand for the cursor positions 0, 1 and 2. The cursor moves as in normal mode,
  // but the unit sent is the test unit each time, so the identifiers in the list never reach the
  // SDK.
  EXPECT_EQ(Units(Traced("load", "rewarded")), std::vector<std::string>(3, AcornAds::kTestRewardedUnit));
  EXPECT_EQ(a.currentRewardedId, 2);
}

TEST_F(AcornAdsControllerTest, AnInterstitialLoadWithNeitherAdNorErrorIsAFailedLoad) {
  AcornAdsController& a = Started();
  KeepIds();
  // Started has already loaded an interstitial; it is removed so that the check for a missing ad
  // below is about this request and not about an older ad.
  a.DestroyInterstitialAd();
  a.currentInterstitialId = 0;
  // The flag is raised by hand, without any show, to prove that a failed load lowers it. If it
  // stayed up, the controller would go on as if an interstitial were on screen.
  a.CallAd = true;
  AcornAds::Get().deliverNothing = [](const sdk::AdLoadRequest& r) { return r.format == "interstitial"; };
  a.RequestAndLoadInterstitialAd();
  Frames(8);
  EXPECT_FALSE(a.interstitialAd);
  EXPECT_FALSE(a.CallAd);
  EXPECT_EQ(a.currentInterstitialId, 2);
  EXPECT_TRUE(engine::Log::Contains("Acorn Interstitial ad 0 failed to load"));
  // Nothing to show: the toast path asks for a new ad instead of using a missing one.
  a.ShowInterstitialAd();
  // The two flags differ here: ShowingAd goes up although no ad reached the SDK, while CallAd
  // stays down. Code that wants to know whether an interstitial is really up has to look at
  // CallAd.
  EXPECT_TRUE(a.ShowingAd);
  EXPECT_FALSE(a.CallAd);
  EXPECT_TRUE(Traced("show", "interstitial").empty());
}

TEST_F(AcornAdsControllerTest, AnInterstitialShowsClosesReloadsAndIsReported) {
  AcornAdsController& a = Started();
  ASSERT_TRUE(Until([&] { return a.interstitialAd != nullptr; }));
  // The serial tells one ad object from the next. The reload may use the same unit, so comparing
  // identifiers would not show that the ad was replaced.
  const auto first = a.interstitialAd->serial();
  // The unit is copied now because the closed ad is replaced before the subscription is checked at
  // the end.
  const std::string unit = a.interstitialAd->unitId();
  a.ShowInterstitialAd();
  EXPECT_TRUE(a.ShowingAd);
  EXPECT_TRUE(a.CallAd);
  ASSERT_TRUE(Until([&] { return !a.CallAd; })) << "the test ad closes itself";
  EXPECT_TRUE(a.ShowingAd) << "cleared one second after the close";
  ASSERT_TRUE(Until([&] { return a.interstitialAd && a.interstitialAd->serial() != first; })) << "reloaded";
  // The flag is lowered one second after the close, so 1.1 s is just long enough to see it go
  // down.
  Seconds(1.1f);
  EXPECT_FALSE(a.ShowingAd);
  // The log gives the value in millionths of the currency unit: 1500000 is the 1.5 of the profile,
  // and the attribution service below receives it divided by a million.
  EXPECT_TRUE(engine::Log::Contains("Interstitial ad received a paid event. (currency: USD, value: 1500000"));

  // The paid event reached the attribution service as 1.5 USD and subscribed the ad once.
  auto revenue = Received("attribution", "ad_revenue");
  ASSERT_EQ(revenue.size(), 1u);
  EXPECT_EQ(revenue[0]["params"]["source"], "acorn_sdk");
  EXPECT_DOUBLE_EQ(revenue[0]["params"]["revenue"].get<double>(), 1.5);
  EXPECT_EQ(revenue[0]["params"]["currency"], "USD");
  const auto& subs = sdk::ProgressionAnalyticsService::Get().acornSubscriptions();
  ASSERT_EQ(subs.size(), 1u);
  EXPECT_EQ(subs[0].first, unit);
  EXPECT_EQ(Traced("show", "interstitial").size(), 1u);
}

TEST_F(AcornAdsControllerTest, ThePacingRuleAndRemovedAdsDecideWhetherAnInterstitialShows) {
  struct Case {
    bool delayTimer, showAdNow, direct, purchased;
    bool shows;        // a show reaches the SDK
    bool periodReset;  // ShowAdNow, the accumulator and the direct flag are reset
  } cases[] = {
      {true, false, false, false, false, false},  // pacing holds: nothing happens at all
      {true, true, false, false, true, true},
      {true, false, true, false, true, false},
      {false, false, false, false, true, false},
      {true, true, false, true, false, true},  // ads removed: no show, the period still starts
  };
  AcornAdsController& a = Started();
  RemoteValues& rv = *RemoteValues::Instance;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.delayTimer << c.showAdNow << c.direct << c.purchased);
    // A case can start only with an ad ready and the show of the previous case closed; otherwise a
    // missing show could come from the lack of an ad instead of from the rule under test.
    ASSERT_TRUE(Until([&] { return a.interstitialAd && a.interstitialAd->CanShowAd() && !a.CallAd; }));
    Seconds(1.1f);
    rv.LoadRemoteValues.DelayAds_Work.DelayTimer = c.delayTimer;
    rv.ShowAdNow = c.showAdNow;
    rv.Direct_Interstitial_Call = c.direct;
    rv.AdsPurchased = c.purchased;
    // The 7 is a mark: afterwards 7 means the period was left alone and 0 means a new one began.
    // It is set after the waits above, and no frame runs between here and the checks, so a running
    // timer cannot change it.
    rv.currentTimeDelayAdTimer = 7;
    a.ShowingAd = false;
    // The trace grows over all the cases, so each one is judged by the difference to this count.
    const auto shows = Traced("show", "interstitial").size();
    a.ShowInterstitialAd();
    EXPECT_EQ(Traced("show", "interstitial").size() - shows, c.shows ? 1u : 0u);
    EXPECT_EQ(a.CallAd, c.shows);
    EXPECT_EQ(a.ShowingAd, c.shows);
    // A show and a new period do not go together in each row. The direct call gets past the pacing
    // but leaves ShowAdNow, the 7 and its own flag as they were, while removed ads reset all three
    // without a show.
    if (c.periodReset) {
      EXPECT_FALSE(rv.ShowAdNow);
      EXPECT_EQ(rv.currentTimeDelayAdTimer, 0);
      EXPECT_FALSE(rv.Direct_Interstitial_Call);
    } else {
      EXPECT_EQ(rv.ShowAdNow, c.showAdNow);
      EXPECT_EQ(rv.currentTimeDelayAdTimer, 7);
      EXPECT_EQ(rv.Direct_Interstitial_Call, c.direct);
    }
  }
}

TEST_F(AcornAdsControllerTest, TheRewardedActionRunsOnceOnThePaidEventAndOnlyTheLastOne) {
  AcornAdsController& a = Started();
  ASSERT_TRUE(Until([&] { return a.rewardedAd != nullptr; }));
  int first = 0, second = 0;
  a.ShowRewardedAd([&] { ++first; });
  a.ShowRewardedAd([&] { ++second; });  // replaces the first, which never runs
  EXPECT_TRUE(a.ShowingAd);
  // The serial is read while the ad is still up, so the wait below ends only when a different ad
  // has taken its place, which means both the close and the reload have happened.
  const auto shown = a.rewardedAd->serial();
  ASSERT_TRUE(Until([&] { return a.rewardedAd && a.rewardedAd->serial() != shown; })) << "closed and reloaded";
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  // The stored action is emptied once it has run. That is what keeps the next show, which passes
  // no action, from paying out the second one again.
  EXPECT_FALSE(a.RewardedCallBack);
  EXPECT_TRUE(engine::Log::Contains("Acorn User earned Reward ad 0 reward: "));
  // A later paid event of another show finds no action to run.
  a.ShowRewardedAd(nullptr);
  const auto next = a.rewardedAd->serial();
  ASSERT_TRUE(Until([&] { return a.rewardedAd && a.rewardedAd->serial() != next; }));
  EXPECT_EQ(second, 1);

  // Not ready: the action waits for a later paid event, and a load starts.
  a.rewardedAd.reset();
  int waiting = 0;
  const auto loads = Traced("load", "rewarded").size();
  a.ShowRewardedAd([&] { ++waiting; });
  EXPECT_TRUE(a.RewardedCallBack);
  // No frame has run since the call, so the load is requested by the show call itself.
  EXPECT_EQ(Traced("load", "rewarded").size(), loads + 1);
  EXPECT_EQ(waiting, 0);
}

TEST_F(AcornAdsControllerTest, AnAppOpenAdExpiresAfterFourHoursAndIsReplaced) {
  AcornAdsController& a = Started();
  auto now = std::chrono::system_clock::now();
  // The lambda holds `now` by reference, so adding hours to the variable ages the ad at once and
  // the test needs no real waiting.
  a.localClock = [&] { return now; };
  a.RequestAndLoadAppOpenAd();
  ASSERT_TRUE(Until([&] { return a.appOpenAd != nullptr; }));
  EXPECT_TRUE(a.IsAppOpenAdAvailable());
  // This second reference keeps the ad object reachable after the controller has dropped it, so
  // that destroyed() can still be asked.
  const auto held = a.appOpenAd;
  // Exactly four hours is the boundary, and it already counts as expired.
  now += std::chrono::hours(4);
  EXPECT_FALSE(a.IsAppOpenAdAvailable());
  const std::size_t from = engine::Log::Lines().size();
  // One call on an expired ad does three things: it releases the ad, shows nothing and starts a
  // new load. The caller has to ask again, as the test does below, to get the new ad on screen.
  a.ShowAppOpenAd();
  EXPECT_EQ(LogSince(from, "The Varible"), (std::vector<std::string>{"The Varible !IsAppOpenAdAvailable value is =True",
                                                                     "The Varible ShowingAd value is =False"}));
  EXPECT_TRUE(held->destroyed()) << "the expired ad is released";
  EXPECT_TRUE(Traced("show", "app_open").empty());
  ASSERT_TRUE(Until([&] { return a.appOpenAd != nullptr; })) << "and another one loads";
  a.ShowAppOpenAd();
  EXPECT_TRUE(a.isShowingAppOpenAd);
  EXPECT_EQ(Traced("show", "app_open").size(), 1u);
  ASSERT_TRUE(Until([&] { return !a.isShowingAppOpenAd; })) << "closes itself";
  EXPECT_FALSE(a.ShowingAd) << "an app-open close clears the flag at once";
}

TEST_F(AcornAdsControllerTest, AnAppOpenAdNeverCoversAnInterstitial) {
  AcornAdsController& a = Started();
  ASSERT_TRUE(Until([&] { return a.interstitialAd && a.appOpenAd; }));
  const auto held = a.appOpenAd;
  a.ShowInterstitialAd();
  ASSERT_TRUE(a.CallAd);
  a.ShowAppOpenAd();
  EXPECT_TRUE(engine::Log::Contains("Showing Ad Thats Why No Acorn App Open Shown"));
  EXPECT_FALSE(a.ShowingAd) << "cleared at once although the interstitial is still up";
  // The refused app-open ad is given up and not saved for later, so the next app-open show needs a
  // new load.
  EXPECT_TRUE(held->destroyed());
  EXPECT_TRUE(Traced("show", "app_open").empty());
}

TEST_F(AcornAdsControllerTest, TheForegroundShowsAnAppOpenAdUnlessSomethingForbidsIt) {
  struct Case {
    const char* name;
    bool showingAd, switchOn;
    int removeAds;
    const char* line;   // the line that says why (empty: the ad shows)
    AdOutcome outcome;  // the return's decision record
  } cases[] = {
      {"shows", false, true, 0, "", AdOutcome::Shown},
      {"another ad up", true, true, 0, "Showing Ad Thats Why Acorn App Open Not Shown", AdOutcome::AnotherAdUp},
      {"switch off", false, false, 0, "Acorn App Open is Off From Remote Setting.", AdOutcome::SwitchOff},
      {"ads removed", false, true, 1, "", AdOutcome::AdsRemoved},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row starts over, so the number of shows can be compared with 0 or 1 directly.
    StartAgain();
    AcornAdsController& a = Started();
    ASSERT_TRUE(Until([&] { return a.appOpenAd != nullptr; }));
    // The status switch stays on in all rows; naming the other network in the tag is enough to
    // turn this network's foreground ad off.
    RemoteValues::Instance->LoadRemoteValues.AppOpen.OnPause_AppOpen.AdType = c.switchOn ? "Acorn" : "OAK";
    // RemoveAds changes only after the app-open ad has loaded. Set to 1 before Started, it would
    // prevent that load and the wait above would fail. This way the row proves that the stored
    // value is read again when the app returns.
    E().prefs().SetInt("RemoveAds", c.removeAds);
    a.ShowingAd = c.showingAd;
    Frames(3);  // the status lines of the first loads
    const std::size_t from = engine::Log::Lines().size();
    AcornAds::Get().NotifyAppState(sdk::AcornAppState::Background);
    Frames(2);
    // Going to the background logs its state and nothing else with this prefix; the decision about
    // an ad falls on the return.
    EXPECT_EQ(LogSince(from, "Acorn"), std::vector<std::string>{"Acorn App State is Background"});
    AcornAds::Get().NotifyAppState(sdk::AcornAppState::Foreground);
    Frames(2);
    const bool shows = std::string(c.name) == "shows";
    EXPECT_EQ(Traced("show", "app_open").size(), shows ? 1u : 0u);
    if (*c.line) {
      EXPECT_TRUE(engine::Log::Contains(c.line));
    }
    const PlacementDecision* d = PlacementDecisions::Get().Last("AppOpen_FromBackGround");
    ASSERT_NE(d, nullptr);
    // The outcomes are compared as text, so that a failure prints words and not numbers. Wrapping
    // one side in std::string makes it a comparison of content instead of pointers.
    EXPECT_EQ(AdOutcomeText(d->outcome), std::string(AdOutcomeText(c.outcome)));
  }
}

TEST_F(AcornAdsControllerTest, ASecondControllerStaysInertAndNeverOutlivesTheFirstInInstance) {
  AcornAdsController& a = Started();
  E().BeginBuild();
  auto* second = Create("Second")->AddComponent<AcornAdsController>();
  E().EndBuild();
  Frames(2);
  EXPECT_EQ(AcornAdsController::Instance.get(), &a);
  EXPECT_FALSE(second->registered());
  // The second controller is still alive at this point, so an empty Instance after the frame shows
  // that it does not move up into the place of the first.
  E().Destroy(&a);
  Frames(1);
  EXPECT_EQ(AcornAdsController::Instance.get(), nullptr);
}

// --- Interstitial placements: the gates, the pacing timers and the loading panel. ---

class InterstitialPlacementsTest : public AcornAdsControllerTest {
 protected:
  // The game's settings: mission-won on the first network, the panel for 1 s, gates open.
  RemoteValues& Ready() {
    Started();
    RemoteValues& rv = *RemoteValues::Instance;
    auto& l = rv.LoadRemoteValues;
    // The placement is set back to its defaults first, so that just the two fields written below
    // differ from them.
    l.Interstitial.GameOverHome_Interstitial = {};
    l.Interstitial.GameOverHome_Interstitial.AdStatus = true;
    l.Interstitial.GameOverHome_Interstitial.AdType = "Acorn";
    l.Rewarded.PauseRestart_Rewarded.AdStatus = true;
    l.Rewarded.PauseRestart_Rewarded.AdType = "Acorn";
    l.Interstitial_LoadingPanel.Interstitial_AdTimer = 1;
    l.Initial_GearUpTimerWork.InitialTimer = false;
    l.DelayAds_Work.DelayTimer = false;
    rv.ShowIntersititalPanel = true;
    // The ad is asked for at 0.7 s while the panel stays up until 1 s. Checks at 0.5 s and 0.9 s
    // therefore lie on either side of the request.
    rv.TimeAfterShowAd = 0.7f;
    rv.AdsPurchased = false;
    // A need and a threshold of 0 leave the memory gate open; a row closes it again with a need no
    // device meets, 1e9.
    gate->deviceMemNeeded = 0;
    gate->No_Ads_Threshold = 0;
    E().BeginBuild();
    panel = Create("InterBreakPanel");
    bar = panel->AddComponent<ui::Image>();
    panelHandler = panel->AddComponent<InterstitialPanelHandler>();
    panelHandler->FillerImage = bar;
    // The panel starts hidden, so finding it active later means that a placement put it up.
    panel->SetActive(false);
    Create("InterstitialAdHandler")->AddComponent<InterstitialAdHandler>()->InterBreakPanel = panel;
    E().EndBuild();
    EXPECT_TRUE(Until([&] { return acorn->interstitialAd != nullptr; }));
    Frames(3);
    return rv;
  }
  // Interstitial shows of either network.
  std::size_t Shows() {
    // Both networks are counted because a placement tagged for one can end with an ad of the
    // other. Counting one alone could miss a second show.
    return Traced("show", "interstitial").size() + AdsFixture::Traced("OAK", "show", "interstitial").size();
  }
  engine::Object* panel = nullptr;
  ui::Image* bar = nullptr;
  InterstitialPanelHandler* panelHandler = nullptr;
};

TEST_F(InterstitialPlacementsTest, TheGatesDecideWhetherTheMissionWonInterstitialShows) {
  // The panel and the show are separate columns because a panel can go up for a request that the
  // network refuses at the end of the wait.
  struct Case {
    const char* name;
    std::function<void(RemoteValues&)> set;
    bool panelUp, shows;
    std::vector<std::string> events;
    AdOutcome outcome;  // the placement's decision record: the first reason, or the show
    const char* via;    // the network that decided ("": the placement itself)
  } cases[] = {
      {"all open",
       [](RemoteValues&) {},
       true,
       true,
       {"Acorn_Interstitial:GameOverHome_Interstitial"},
       AdOutcome::Shown,
       "Acorn"},
      {"switch off",
       [](RemoteValues& rv) { rv.LoadRemoteValues.Interstitial.GameOverHome_Interstitial.AdStatus = false; },
       false,
       false,
       {},
       AdOutcome::SwitchOff,
       ""},
      {"RAM gate closed",
       [this](RemoteValues&) { gate->deviceMemNeeded = 1e9f; },
       false,
       false,
       {},
       AdOutcome::RamGate,
       ""},
      {"gear-up not done",
       [](RemoteValues& rv) {
         rv.LoadRemoteValues.Initial_GearUpTimerWork.InitialTimer = true;
         rv.Initial_GearUp_Complete = false;
       },
       false,
       false,
       {},
       AdOutcome::GearUpTimer,
       ""},
      {"gear-up done, delay-ad pending",
       [](RemoteValues& rv) {
         // With the gear-up timer in use the placement checks the pacing itself, after the
         // gear-up. It refuses before the panel goes up, so there is no event and no network in
         // the record.
         rv.LoadRemoteValues.Initial_GearUpTimerWork.InitialTimer = true;
         rv.Initial_GearUp_Complete = true;
         rv.LoadRemoteValues.DelayAds_Work.DelayTimer = true;
         rv.ShowAdNow = false;
       },
       false,
       false,
       {},
       AdOutcome::DelayAdTimer,
       ""},
      {"no gear-up, delay-ad pending: the controller refuses, the event is logged",
       [](RemoteValues& rv) {
         // Without the gear-up timer the placement does not look at the pacing. The panel goes up,
         // the event is logged, and only the controller refuses after the wait, so the same
         // outcome is recorded here under the network's name.
         rv.LoadRemoteValues.DelayAds_Work.DelayTimer = true;
         rv.ShowAdNow = false;
       },
       true,
       false,
       {"Acorn_Interstitial:GameOverHome_Interstitial"},
       AdOutcome::DelayAdTimer,
       "Acorn"},
      {"ads removed",
       [](RemoteValues& rv) { rv.AdsPurchased = true; },
       true,
       false,
       {"Acorn_Interstitial:GameOverHome_Interstitial"},
       AdOutcome::AdsRemoved,
       "Acorn"},
      {"tag TimerAd",
       [](RemoteValues& rv) { rv.LoadRemoteValues.Interstitial.GameOverHome_Interstitial.AdType = "TimerAd"; },
       true,
       false,
       {},
       AdOutcome::TimerAd,
       ""},
      // The second network shows its own ad or, while it has none, the first network's.
      {"an unknown tag goes to the second network",
       [](RemoteValues& rv) { rv.LoadRemoteValues.Interstitial.GameOverHome_Interstitial.AdType = "Nobody"; },
       true,
       true,
       {"Oak_Interstitial:GameOverHome_Interstitial"},
       AdOutcome::Shown,
       "Acorn"},
      {"no ad ready",
       [this](RemoteValues&) { acorn->interstitialAd.reset(); },
       true,
       false,
       {"Acorn_Interstitial:GameOverHome_Interstitial"},
       AdOutcome::NoFill,
       "Acorn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartAgain();
    RemoteValues& rv = Ready();
    const std::size_t before = AdEvents().size();  // one data folder serves every row
    // The row's change comes after Ready, which opens all the gates; the other way round Ready
    // would undo it.
    c.set(rv);
    rv.GameOverHome_Interstitial_Ad();
    EXPECT_EQ(panel->activeSelf(), c.panelUp);
    Seconds(0.5f);
    EXPECT_EQ(Shows(), 0u) << "nothing before the panel's wait";
    // This makes 0.9 s in all, past the 0.7 s wait, so a show that is still missing now was
    // refused and is not just late.
    Seconds(0.4f);
    EXPECT_EQ(Shows(), c.shows ? 1u : 0u);
    const auto events = AdEvents();
    // Events of earlier rows are still in the file, so the first `before` entries are skipped.
    EXPECT_EQ(std::vector<std::string>(events.begin() + long(before), events.end()), c.events);
    const PlacementDecision* d = PlacementDecisions::Get().Last("GameOverHome_Interstitial");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(AdOutcomeText(d->outcome), std::string(AdOutcomeText(c.outcome)));
    EXPECT_EQ(d->network, c.via);
  }
}

TEST_F(InterstitialPlacementsTest, ThePanelAndTheWaitRunOnRealTimeWhileThePacingTimersUseGameTime) {
  RemoteValues& rv = Ready();
  rv.timerStartedDelayAdTimer = true;
  // The two periods differ, 2 s here and 1.5 s for the gear-up, so that the steps at the end can
  // see each timer finish on its own.
  rv.timeToCompleteDelayAdTimer = 2;
  rv.ShowAdNow = false;
  rv.timerStartedInitialAdTimer = true;
  rv.timeToComplete_InitialAdTimer = 1.5f;
  rv.Initial_GearUp_Complete = false;
  engine::Time::SetTimeScale(0);
  rv.GameOverHome_Interstitial_Ad();
  ASSERT_TRUE(panel->activeSelf());
  // Half of the panel's 1 s has passed, which gives a fill of 0.5; the tolerance covers the length
  // of a frame.
  Seconds(0.5f);
  EXPECT_NEAR(bar->fillAmount, 0.5f, 0.05f) << "the bar drains on real time";
  Seconds(0.3f);
  EXPECT_EQ(Shows(), 1u) << "asked for after 0.7 s of real time although the game is paused";
  // About 3.3 s of real time have now passed, more than either pacing period. That gives the
  // checks below their meaning: timers running on real time would both have finished.
  Seconds(2.5f);
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_FLOAT_EQ(bar->fillAmount, 1) << "a hidden panel is full again";
  // The panel's opening and closing are in the trace with the placement that put it up.
  std::vector<std::string> panelLines;
  for (auto& l : sdk::SdkTrace::Get().Lines())
    if (l.value("network", "") == "game") panelLines.push_back(l.value("event", "") + " " + l.value("placement", ""));
  EXPECT_EQ(panelLines, (std::vector<std::string>{"loading_panel_open GameOverHome_Interstitial",
                                                  "loading_panel_closed GameOverHome_Interstitial"}));
  EXPECT_FALSE(rv.ShowAdNow) << "the pacing timers stand still at time scale 0";
  EXPECT_FALSE(rv.Initial_GearUp_Complete);
  EXPECT_FLOAT_EQ(rv.currentTimeDelayAdTimer, 0);

  engine::Time::SetTimeScale(1);
  struct Step {
    float seconds;
    bool gearUp, showAdNow;
  } steps[] = {{1.0f, false, false}, {0.6f, true, false}, {0.5f, true, true}};
  // Game time starts from 0 here and adds up to 1.0, 1.6 and 2.1 s. The gear-up at 1.5 s falls
  // between the first two checks and the delay at 2 s between the last two.
  for (const Step& s : steps) {
    Seconds(s.seconds);
    EXPECT_EQ(rv.Initial_GearUp_Complete, s.gearUp) << s.seconds;
    EXPECT_EQ(rv.ShowAdNow, s.showAdNow) << s.seconds;
  }
}

TEST_F(InterstitialPlacementsTest, TheDelayAdTimerSpacesTwoWinsAndTheRestartPlacementSkipsPanelAndGearUp) {
  RemoteValues& rv = Ready();
  auto& l = rv.LoadRemoteValues;
  l.Initial_GearUpTimerWork.InitialTimer = true;
  l.DelayAds_Work.DelayTimer = true;
  rv.Initial_GearUp_Complete = true;
  rv.timerStartedDelayAdTimer = true;
  // The first show comes about 0.7 s after the first win and starts this period of 5 s. The second
  // win and its wait end about 2.7 s into it, and three more seconds reach about 5.7 s, when
  // ShowAdNow must be up again.
  rv.timeToCompleteDelayAdTimer = 5;
  rv.ShowAdNow = true;

  rv.GameOverHome_Interstitial_Ad();  // first win: shows and starts the pacing period
  Seconds(0.8f);
  EXPECT_EQ(Shows(), 1u);
  EXPECT_FALSE(rv.ShowAdNow);
  // The next win has to come after this ad has closed; otherwise the ad still on screen could be
  // the reason for the missing show instead of the pacing.
  ASSERT_TRUE(Until([&] { return !acorn->CallAd; }));
  Seconds(1.5f);
  rv.GameOverHome_Interstitial_Ad();  // second win inside the period: held back
  Seconds(1);
  EXPECT_EQ(Shows(), 1u);
  EXPECT_FALSE(panel->activeSelf());
  Seconds(3);
  EXPECT_TRUE(rv.ShowAdNow);
  rv.GameOverHome_Interstitial_Ad();  // third win after the period: shows
  Seconds(0.8f);
  EXPECT_EQ(Shows(), 2u);
  ASSERT_TRUE(Until([&] { return !acorn->CallAd; }));

  // The restart placement: no gear-up gate and no panel, at once; the controller's pacing still holds.
  rv.Initial_GearUp_Complete = false;
  // The pacing is opened by hand while the gear-up stays unfinished, so the show below proves that
  // this placement ignores the gear-up.
  rv.ShowAdNow = true;
  Seconds(1.1f);
  rv.PauseRestart_Interstitial_Ad();
  // No time has passed since the call, so the show did not wait for the 0.7 s that the mission-won
  // placement takes.
  EXPECT_EQ(Shows(), 3u);
  EXPECT_FALSE(panel->activeSelf());
  ASSERT_TRUE(Until([&] { return !acorn->CallAd; }));
  rv.PauseRestart_Interstitial_Ad();  // inside the period the controller shows nothing
  EXPECT_EQ(Shows(), 3u);
  const auto events = AdEvents();
  // The event counts requests and not shows: two calls brought one ad and two events.
  EXPECT_EQ(std::count(events.begin(), events.end(), "Acorn_Rewarded:PauseRestart_Interstitial"), 2);
}

TEST_F(InterstitialPlacementsTest, ALaterRequestInsideTheWaitReplacesThePendingOneAndOnlyOneShows) {
  RemoteValues& rv = Ready();
  auto& l = rv.LoadRemoteValues;
  l.Interstitial.MainMenuPlay_Interstitial.AdStatus = true;
  // A request with this tag shows no ad of its own, so the one show below has to belong to the
  // later request.
  l.Interstitial.MainMenuPlay_Interstitial.AdType = "TimerAd";
  l.Interstitial.DirectControlled_Interstitial.AdStatus = true;
  l.Interstitial.DirectControlled_Interstitial.AdType = "Acorn";
  rv.MainMenuPlay_Interstitial_Ad();
  Seconds(0.3f);
  rv.DirectControlled_Interstitial_Ad("OpenCharacter");
  // This is 0.8 s after the first request and 0.5 s after the second. Only the first wait of 0.7 s
  // has ended; a wait of the second request would last until 1.0 s.
  Seconds(0.5f);
  EXPECT_EQ(Shows(), 1u) << "the first request's wait shows the later one's ad";
  // At 1.8 s a wait of the second request would be long over, so a routine still running would
  // have shown a second ad by now.
  Seconds(1);
  EXPECT_EQ(Shows(), 1u) << "the later routine was stopped";
  EXPECT_EQ(AdEvents(), std::vector<std::string>{"Acorn_Interstitial:_DC_Interstitial"});
  EXPECT_EQ(PlacementDecisions::Get().Last("MainMenuPlay_Interstitial")->outcome, AdOutcome::Replaced);
  EXPECT_EQ(PlacementDecisions::Get().Last("_DC_Interstitial")->outcome, AdOutcome::Shown);
}

// --- App-open placements and the review prompt. ---

TEST_F(InterstitialPlacementsTest, AnAppOpenPlacementAsksTheFirstNetworkAndItsTagDecidesTheEvent) {
  struct Case {
    const char* name;
    bool adStatus;
    const char* tag;
    bool ramOk;
    bool shows;
    std::vector<std::string> events;
    AdOutcome outcome;
  } cases[] = {
      {"first network", true, "Acorn", true, true, {"AppOpen:MoreGames_AppOpen_Ad"}, AdOutcome::Shown},
      {"second network's tag: shown, no event", true, "OAK", true, true, {}, AdOutcome::Shown},
      {"an unknown tag logs like the first network",
       true,
       "Other",
       true,
       true,
       {"AppOpen:MoreGames_AppOpen_Ad"},
       AdOutcome::Shown},
      {"switch off", false, "Acorn", true, false, {}, AdOutcome::SwitchOff},
      {"RAM gate closed", true, "Acorn", false, false, {}, AdOutcome::RamGate},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartAgain();
    RemoteValues& rv = Ready();
    // Placements of this kind do not wait for a load, so the ad has to be ready before the call;
    // otherwise a missing show would say nothing about the switch or the memory gate.
    ASSERT_TRUE(Until([&] { return acorn->appOpenAd != nullptr; }));
    const std::size_t before = AdEvents().size();
    rv.LoadRemoteValues.AppOpen.MoreGames_AppOpen = {};
    rv.LoadRemoteValues.AppOpen.MoreGames_AppOpen.AdStatus = c.adStatus;
    rv.LoadRemoteValues.AppOpen.MoreGames_AppOpen.AdType = c.tag;
    if (!c.ramOk) gate->deviceMemNeeded = 1e9f;
    rv.MoreGames_AppOpen_Ad();
    // Traced looks at the first network only, so the row tagged "OAK" also proves which network
    // showed the ad. The tag changes the logged event, not the source of the ad.
    EXPECT_EQ(Traced("show", "app_open").size(), c.shows ? 1u : 0u);
    const auto events = AdEvents();
    EXPECT_EQ(std::vector<std::string>(events.begin() + long(before), events.end()), c.events);
    const PlacementDecision* d = PlacementDecisions::Get().Last("MoreGames_AppOpen_Ad");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(AdOutcomeText(d->outcome), std::string(AdOutcomeText(c.outcome)));
  }
}

TEST_F(InterstitialPlacementsTest, TheReviewPromptLaunchesWithItsTicketAndEndsQuietlyOnAnError) {
  RemoteValues& rv = Ready();
  // The lambda reads the whole trace at each call, so it follows a running review and returns an
  // empty list right after the trace is cleared.
  auto reviewEvents = [] {
    std::vector<std::string> out;
    for (auto& l : sdk::SdkTrace::Get().Lines())
      if (l.value("network", "") == "review") out.push_back(l.value("event", ""));
    return out;
  };
  sdk::SdkTrace::Get().ClearLines();
  rv.RateUs();
  // The wait ends at "dialog", the last step; the full order of the steps is compared afterwards.
  ASSERT_TRUE(Until([&] { return !reviewEvents().empty() && reviewEvents().back() == "dialog"; }, 20));
  EXPECT_EQ(reviewEvents(), (std::vector<std::string>{"request", "requested", "launch", "dialog"}));
  Frames(2);
  EXPECT_FALSE(rv._reviewInfo) << "the ticket is cleared after the launch";
  EXPECT_TRUE(rv._reviewManager);

  sdk::ReviewService::Get().requestError = sdk::ReviewErrorCode::ServiceUnavailable;
  sdk::SdkTrace::Get().ClearLines();
  rv.RateUs();
  // A fixed number of frames is used because the test looks for something that must not happen,
  // and no condition could signal that. The request is answered with "requested" even on an error,
  // and the sequence ends there.
  Frames(6);
  EXPECT_EQ(reviewEvents(), (std::vector<std::string>{"request", "requested"})) << "no launch without a ticket";
}

}  // namespace
