// Ad breaks through RemoteValues, the ad-break timer and the countdown panel,
// against the network stand-ins: the wait on real time, the countdown on
// game time, the interstitial at its end and the next wait; stop and restart;
// and what each refusal leaves behind.
#include <gtest/gtest.h>

#include <algorithm>

#include "ads/AdBreakHandler.h"
#include "ads/AdBreakPanelHandler.h"
#include "ads/RemoteValues.h"
#include "platform/engine/Object.h"
#include "platform/sdk/AdProfile.h"
#include "platform/sdk/SdkTrace.h"
#include "platform/ui/UISystem.h"
#include "support/AdsFixture.h"

namespace {

// Puts a short break cycle together: a timer that waits, a panel that counts down, and an
// interstitial at the end. Tests start the cycle through the remote values, step to the opening
// with SecondsUntilPanel(), run the panel out with CountDown(), and read the result from Shows(),
// AdEvents() and the timer's own fields.
class AdBreakTest : public testing_support::AdsFixture {
 protected:
  AdBreakTest() : AdsFixture(R"({"default": {"fill": 1, "latency": 0, "duration": 0.5, "closeAfter": 0.2}})", 3000) {}
  void SetUp() override {
    // A fatal failure in the base SetUp() returns only from that function, so it has to be checked
    // here to stop this one too.
    ASSERT_NO_FATAL_FAILURE(AdsFixture::SetUp());
    rv = CreateRemoteValues();
    E().BeginBuild();
    panel = Create("AdBreakPanel");
    bar = panel->AddComponent<ui::Image>();
    count = panel->AddComponent<ui::Text>();
    countdown = panel->AddComponent<AdBreakHandler>();
    countdown->FillerImage = bar;
    countdown->TimerCountNumber = count;
    // The helpers take an active panel to mean a break in progress. Left open, it would make
    // SecondsUntilPanel() return at once.
    panel->SetActive(false);
    timer = Create("AdBreakPanelHandler")->AddComponent<AdBreakPanelHandler>();
    timer->AdBreakPanel = panel;
    E().EndBuild();
    // After the first frames' settings apply, which writes the default-outcome timers.
    Frames(4);
    // Seeing the defaults proves that the settings have already been applied. Otherwise a later
    // apply could overwrite the short timers set below.
    EXPECT_FLOAT_EQ(Settings().AdBreakPanelTimer, 20);
    EXPECT_FLOAT_EQ(Settings().AdBreakAdTimer, 30);
    auto& b = Settings();
    b.AdStatus = true;
    b.AdType = "Acorn";
    // A wait of 3 seconds and a countdown of 5, the figures behind the expected times in the
    // tests.
    b.AdBreakPanelTimer = 3;
    b.AdBreakAdTimer = 5;
    rv->LoadRemoteValues.DelayAds_Work.DelayTimer = false;
    // A requirement of zero keeps the RAM gate open; the refusal cases close it by raising this to
    // 1e9.
    gate->deviceMemNeeded = 0;
    gate->No_Ads_Threshold = 0;
    // An interstitial has to be loaded before the first break, or the end of the countdown would
    // have nothing to show.
    ASSERT_TRUE(Until([&] { return acorn->interstitialAd != nullptr; }));
  }
  // Steps until the panel opens; the seconds of real time that took.
  float SecondsUntilPanel(float limit = 30) {
    // Measured on real time, so it works with the game paused. If the panel never opens, the loop
    // gives up at the limit and the caller's comparison fails.
    const double from = E().realTime();
    while (!panel->activeSelf() && E().realTime() - from < limit) Frames(1);
    return float(E().realTime() - from);
  }
  // Steps through the open panel's countdown; the texts it showed, each once.
  std::vector<std::string> CountDown() {
    // Call this with the panel open and game time running. A closed panel gives an empty list, and
    // a frozen countdown would never end the loop. The text is read after each frame, so the frame
    // that closes the panel still adds its final "0".
    std::vector<std::string> texts;
    while (panel->activeSelf()) {
      Frames(1);
      if (texts.empty() || texts.back() != count->text) texts.push_back(count->text);
    }
    return texts;
  }
  // Counts over the whole trace, so the number grows across the breaks of a test: 1 after the
  // first, 2 after the second. It also checks the placement of each show it finds.
  std::size_t Shows() {
    std::size_t n = 0;
    for (auto& l : sdk::SdkTrace::Get().Lines())
      if (l.value("event", "") == "show" && l.value("format", "") == "interstitial") {
        ++n;
        EXPECT_EQ(l.value("placement", ""), "AdBreak_Interstitial");
      }
    return n;
  }
  // Returns a reference, so that assignments through it change the live settings.
  remote::AdBreakInterstitial& Settings() { return rv->LoadRemoteValues.AdBreak_Interstitial; }

  RemoteValues* rv = nullptr;
  engine::Object* panel = nullptr;
  ui::Image* bar = nullptr;
  ui::Text* count = nullptr;
  AdBreakHandler* countdown = nullptr;
  AdBreakPanelHandler* timer = nullptr;
};

TEST_F(AdBreakTest, WaitCountdownShowAndTheNextWait) {
  EXPECT_EQ(AdBreakPanelHandler::Instance.get(), timer);
  Seconds(5);
  EXPECT_FALSE(panel->activeSelf()) << "nothing before the cycle is started";
  rv->Start_FreeMode_RandomAdBreak();
  // The start takes the wait from the panel timer setting; the countdown takes its 5 seconds from
  // the ad timer setting.
  EXPECT_FLOAT_EQ(timer->timeToCompleteAdBreak, 3);
  EXPECT_NEAR(SecondsUntilPanel(), 3, 0.05f);
  EXPECT_FALSE(timer->AutoAdShow) << "the wait is disarmed while the break runs";
  EXPECT_FLOAT_EQ(countdown->timeToComplete, 5);

  const double opened = E().realTime();
  // Six texts for five seconds, because both the opening "5" and the closing "0" are shown.
  EXPECT_EQ(CountDown(), (std::vector<std::string>{"5", "4", "3", "2", "1", "0"}));
  EXPECT_NEAR(E().realTime() - opened, 5, 0.05);
  EXPECT_EQ(Shows(), 1u) << "the interstitial at the countdown's end";
  EXPECT_EQ(AdEvents(), (std::vector<std::string>{"Acorn_Interstitial:AdBreak_Interstitial"}));
  EXPECT_TRUE(timer->AutoAdShow) << "the interstitial arms the next wait";
  EXPECT_FLOAT_EQ(bar->fillAmount, 1) << "a closed panel is ready again";

  // The next break comes one wait later (the interstitial is up meanwhile; the wait runs on).
  EXPECT_NEAR(SecondsUntilPanel(), 3, 0.05f);
  EXPECT_EQ(CountDown().front(), "5");
  EXPECT_EQ(Shows(), 2u);
}

TEST_F(AdBreakTest, APausedGameFreezesTheCountdownButNotTheWait) {
  rv->Start_FreeMode_RandomAdBreak();
  // Game time stops before the wait is over, so the panel opens into a game that is already
  // paused.
  E().SetTimeScale(0);
  EXPECT_NEAR(SecondsUntilPanel(), 3, 0.05f) << "the wait runs on real time";
  const float before = bar->fillAmount;
  // Twice the length of the countdown, so a countdown on real time would have closed the panel by
  // now.
  Seconds(10);
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_FLOAT_EQ(bar->fillAmount, before);
  EXPECT_EQ(count->text, "5");
  E().SetTimeScale(1);
  Seconds(2.5f);
  // 2.5 of the 5 seconds have passed, so the bar stands at 2.5 / 5 = 0.5, and the text shows the
  // 2.5 seconds left as "3".
  EXPECT_NEAR(bar->fillAmount, 0.5f, 0.02f) << "half of the countdown drained";
  EXPECT_EQ(count->text, "3");
}

TEST_F(AdBreakTest, AStopKeepsTheTimeWaitedAndAStartContinuesFromIt) {
  rv->Start_FreeMode_RandomAdBreak();
  // Two of the three seconds, which leaves one for the second start.
  Seconds(2);
  rv->Stop_FreeMode_RandomAdBreak();
  const float waited = timer->currentTimeAdBreak;
  EXPECT_NEAR(waited, 2, 0.05f);
  Seconds(6);
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_FLOAT_EQ(timer->currentTimeAdBreak, waited) << "a stopped timer does not count";
  rv->Start_FreeMode_RandomAdBreak();
  EXPECT_NEAR(SecondsUntilPanel(), 1, 0.05f) << "the start continues from the time waited";

  // Stopped during the countdown: the open panel still ends with its interstitial,
  // which re-arms the wait, but the stopped timer does not count.
  rv->Stop_FreeMode_RandomAdBreak();
  // The texts are not needed here; the call just steps until the panel closes.
  CountDown();
  EXPECT_EQ(Shows(), 1u);
  EXPECT_TRUE(timer->AutoAdShow);
  Seconds(6);
  EXPECT_FALSE(panel->activeSelf());
  // The finished break cleared the time waited, so the start below needs the full 3 seconds and
  // not a remainder.
  EXPECT_FLOAT_EQ(timer->currentTimeAdBreak, 0);
  rv->Start_FreeMode_RandomAdBreak();
  EXPECT_NEAR(SecondsUntilPanel(), 3, 0.05f);
}

// Separates refusals at the start, where no cycle begins, from refusals at the break, where the
// countdown still runs. Of the latter, only switching the ad break off leaves the wait disarmed;
// the "TimerAd" tag and a closed RAM gate show nothing but arm the next wait.
TEST_F(AdBreakTest, RefusalsAndWhatTheyLeaveBehind) {
  struct Case {
    const char* name;
    // Either may be null when a case has nothing to change at that moment. They capture this, not
    // the settings themselves, so after a restart they act on the current objects.
    std::function<void()> beforeStart, atBreak;
    bool starts;  // the cycle starts
    std::size_t shows;
    std::vector<std::string> events;
    bool rearmed;  // the wait is armed again after the countdown
  } cases[] = {
      {"switched off at the start", [this] { Settings().AdStatus = false; }, nullptr, false, 0, {}, false},
      {"RAM gate closed at the start", [this] { gate->deviceMemNeeded = 1e9f; }, nullptr, false, 0, {}, false},
      {"tag TimerAd", [this] { Settings().AdType = "TimerAd"; }, nullptr, true, 0, {}, true},
      {"RAM gate closed at the break", nullptr, [this] { gate->deviceMemNeeded = 1e9f; }, true, 0, {}, true},
      {"switched off at the break", nullptr, [this] { Settings().AdStatus = false; }, true, 0, {}, false},
      {"tag OAK",
       [this] { Settings().AdType = "OAK"; },
       nullptr,
       true,
       1,
       {"Oak_Interstitial:AdBreak_Interstitial"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartAgain();
    if (c.beforeStart) c.beforeStart();
    const std::size_t eventsBefore = AdEvents().size();  // the analytics files outlive the restarts of this loop
    rv->Start_FreeMode_RandomAdBreak();
    EXPECT_EQ(timer->timerStartedAdBreak, c.starts);
    if (!c.starts) {
      // Longer than the 3-second wait, so a cycle that had started anyway would have opened the
      // panel.
      Seconds(5);
      EXPECT_FALSE(panel->activeSelf());
      continue;
    }
    ASSERT_NEAR(SecondsUntilPanel(), 3, 0.05f);
    // Applied with the panel already open, so the change meets the decision at the end of the
    // countdown.
    if (c.atBreak) c.atBreak();
    EXPECT_EQ(CountDown().back(), "0") << "the countdown runs whatever comes after it";
    EXPECT_EQ(Shows(), c.shows);
    const auto events = AdEvents();
    // Compares only the events added by this case, skipping those recorded by earlier ones.
    EXPECT_EQ(std::vector<std::string>(events.begin() + std::ptrdiff_t(eventsBefore), events.end()), c.events);
    EXPECT_EQ(timer->AutoAdShow, c.rearmed);
    if (!c.rearmed) {
      Seconds(5);
      EXPECT_FALSE(panel->activeSelf()) << "disarmed until a reset or a new start";
      // Both steps are needed: the reset arms the wait again, but time is not counted while the ad
      // break is switched off. The full 3 seconds then follow.
      timer->ResetTimerAdBreak();
      Settings().AdStatus = true;
      EXPECT_NEAR(SecondsUntilPanel(), 3, 0.05f);
    }
  }
}

TEST_F(AdBreakTest, TurningTheAdBreakOffPausesTheWaitWithoutResettingIt) {
  rv->Start_FreeMode_RandomAdBreak();
  Seconds(1);
  Settings().AdStatus = false;
  // Together with the second already waited this passes the 3-second mark, so a wait that kept
  // counting would have opened the panel.
  Seconds(5);
  EXPECT_NEAR(timer->currentTimeAdBreak, 1, 0.05f);
  Settings().AdStatus = true;
  // No new start is made. The timer resumes by itself from 1 second, which leaves 3 - 1 = 2.
  EXPECT_NEAR(SecondsUntilPanel(), 2, 0.05f);
}

}  // namespace
