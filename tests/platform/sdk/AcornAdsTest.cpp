// The first network's SDK stand-in: start-up, loads, the full-screen event
// sequence of each format, the test ad on screen (its close button, the rewarded
// countdown, the touches it takes), main-thread delivery and the trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "AdSdkFixture.h"
#include "platform/input/Input.h"
#include "platform/sdk/AcornAppOpenAd.h"
#include "platform/sdk/AcornInterstitialAd.h"
#include "platform/sdk/AcornRewardedAd.h"
#include "platform/sdk/TestAdView.h"

namespace {

using sdk::AcornAdError;
using sdk::AcornAds;
using sdk::AdErrorCode;
using sdk::TestAdView;

// Parses profile text and fails the test with the parser's message when the text is bad. The
// embedded profile then stands in, so the caller still gets a usable value. The name "p.json" only
// serves as the label for parse errors; no file is read.
sdk::AdProfile Profile(const std::string& text) {
  std::string error;
  auto p = sdk::AdProfile::Parse(text, "p.json", error);
  EXPECT_TRUE(p) << error;
  return p ? *p : sdk::AdProfile::Embedded();
}

// Load starts a request and runs frames until it is answered, and Record turns an ad's callbacks
// into words in `events`. Tests compare that list as a whole, so a missing, extra or misplaced
// event fails them. The recorded callbacks hold `this` and write into the fixture.
class AcornAdsTest : public testing_support::AdSdkFixture {
 protected:
  // Loads one ad of type Ad and waits for the answer; null when it failed.
  template <class Ad>
  std::shared_ptr<Ad> Load(const std::string& unit, std::optional<AcornAdError>* errorOut = nullptr) {
    // Kept apart from `loaded`, because an answer may carry no ad: a failed load has only an
    // error, and an empty answer has neither.
    bool answered = false;
    std::shared_ptr<Ad> loaded;
    auto done = [&](std::shared_ptr<Ad> ad, std::optional<AcornAdError> error) {
      answered = true;
      // Only both at once is ruled out. Neither is allowed, and the deliverNothing case further
      // down depends on that.
      EXPECT_FALSE(ad && error) << "an ad and an error at once";
      loaded = std::move(ad);
      if (errorOut) *errorOut = error;
    };
    const auto request = sdk::AcornAdRequest::Builder().AddKeyword("ragdoll-puppet-game").Build();
    // An app-open ad's Load takes the screen orientation as an extra argument. With `if constexpr`
    // the branch not taken is discarded for each ad type, so a type needs only its own form of
    // Load.
    if constexpr (std::is_same_v<Ad, sdk::AcornAppOpenAd>) Ad::Load(unit, AcornAds::ScreenOrientation(), request, done);
    else Ad::Load(unit, request, done);
    EXPECT_FALSE(answered) << "a load never answers inside the call";
    EXPECT_TRUE(FramesUntil([&] { return answered; }));
    return loaded;
  }
  // Records every full-screen event of `ad` as a word.
  void Record(sdk::AcornFullScreenAd& ad) {
    // Handlers catch only what is raised after they are set. A test that calls Record after Show
    // therefore leaves out the events Show has already raised.
    ad.OnAdFullScreenContentOpened = [this] { events.push_back("opened"); };
    ad.OnAdImpressionRecorded = [this] { events.push_back("impression"); };
    // The whole value is kept as well as the word, so a test can check amount, currency and
    // precision afterwards.
    ad.OnAdPaid = [this](const sdk::AcornAdValue& v) {
      events.push_back("paid");
      paid = v;
    };
    ad.OnAdClicked = [this] { events.push_back("clicked"); };
    ad.OnAdFullScreenContentClosed = [this] { events.push_back("closed"); };
    // The error's name is part of the word, so comparing one string checks both that the show
    // failed and why.
    ad.OnAdFullScreenContentFailed = [this](const AcornAdError& e) {
      events.push_back(std::string("failed ") + AdErrorCodeName(e.code));
    };
  }
  // A point on the ad away from its close button, so a tap here counts as a click on the ad.
  static engine::Vec2 Middle() { return {640, 300}; }

  // Words in order of arrival. Tests clear the list between phases to look at one phase alone.
  std::vector<std::string> events;
  sdk::AcornAdValue paid;
};

// Runs without InitializeSdk, since start-up itself is under test. The first load is made too
// early and must still be answered over frames, with InvalidRequest.
TEST_F(AcornAdsTest, StartUpCompletesDuringTheNextFrameAndLoadsBeforeItFail) {
  std::optional<AcornAdError> error;
  EXPECT_FALSE(Load<sdk::AcornInterstitialAd>(AcornAds::kTestInterstitialUnit, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, AdErrorCode::InvalidRequest);

  // Set before Initialize. The trace is read at the end to show that the whole device list was
  // passed on: index 1 is the second id.
  sdk::AcornRequestConfiguration config;
  config.TestDeviceIds = {"SIMULATOR", "0123456789ABCDEF0123456789ABCDEF"};
  AcornAds::Get().SetRequestConfiguration(config);
  // A counter instead of a flag, so a completion raised twice would show as 2.
  int completions = 0;
  AcornAds::Get().Initialize([&](const sdk::AcornInitializationStatus& s) {
    ++completions;
    EXPECT_TRUE(s.adapters.at(AcornAds::kNetwork));
  });
  EXPECT_EQ(completions, 0);
  Frames(1);
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(Load<sdk::AcornInterstitialAd>(AcornAds::kTestInterstitialUnit));
  EXPECT_EQ(sdk::SdkTrace::Get().Find("set_request_configuration")[0]["testDevices"][1],
            "0123456789ABCDEF0123456789ABCDEF");
}

TEST_F(AcornAdsTest, AShownInterstitialOpensPaysTakesClicksAndClosesByItsButton) {
  // The duration of 30 is far beyond the closeAfter of 2, so the ad cannot run out while the test
  // is tapping. The revenue of 0.0015 becomes 0.0015 x 1,000,000 = 1500 micro-units.
  sdk::AdExchange::Get().SetProfile(
      Profile(R"({"default": {"revenue": 0.0015, "currency": "EUR", "precision": "Precise",
                                                             "closeAfter": 2, "duration": 30}})"));
  InitializeSdk();
  auto ad = Load<sdk::AcornInterstitialAd>("live-interstitial");
  ASSERT_TRUE(ad);
  EXPECT_TRUE(ad->CanShowAd());
  Record(*ad);
  ad->Show();
  // No frame runs between Show and this check: without the main-thread option these events are
  // raised inside the call. An interstitial is paid on opening, unlike a rewarded ad.
  EXPECT_EQ(events, (std::vector<std::string>{"opened", "impression", "paid"}));
  EXPECT_EQ(paid.Value, 1500) << "0.0015 in micro-units";
  EXPECT_EQ(paid.CurrencyCode, "EUR");
  EXPECT_EQ(paid.Precision, sdk::AdPrecision::Precise);
  EXPECT_FALSE(ad->CanShowAd()) << "an ad is shown once";
  ASSERT_TRUE(TestAdView::Current());

  // Before the close button appears, a tap where it will be is a tap on the ad.
  Tap(TestAdView::CloseButtonCentre());
  EXPECT_TRUE(input::Input::pointerConsumedByUI()) << "the game under the ad gets no touch";
  Tap(Middle());
  EXPECT_EQ(events.back(), "clicked");
  // One click from the tap on the still hidden close button and one from the tap in the middle.
  EXPECT_EQ(std::count(events.begin(), events.end(), "clicked"), 2);
  FramesUntil([] { return TestAdView::Current()->closable(); });
  // The button appears on the first frame at or after 2 s, so the time read may be late by up to
  // one frame of 1/60 s: between 2 and about 2.017.
  EXPECT_NEAR(TestAdView::Current()->elapsed(), 2, 1.0 / 60 + 1e-6);
  Tap(TestAdView::CloseButtonCentre());
  EXPECT_EQ(events.back(), "closed");
  EXPECT_EQ(std::count(events.begin(), events.end(), "clicked"), 2) << "the close button is no click on the ad";
  EXPECT_FALSE(TestAdView::Current());
  // The view stops being current inside the closing tap, while its object is looked for only after
  // another frame.
  Frames(1);
  EXPECT_FALSE(E().persistentScene().Find("Test Ad")) << "the overlay is gone";
}

// With nobody to press the close button, the ad has to end by itself, and its clock must be the
// engine's real time, not the game's.
TEST_F(AcornAdsTest, WithoutAWindowAnAdClosesItselfAfterItsDurationEvenWithTheGamePaused) {
  sdk::AdExchange::Get().SetProfile(Profile(R"({"default": {"duration": 1.5}})"));
  InitializeSdk();
  auto ad = Load<sdk::AcornAppOpenAd>(AcornAds::kTestAppOpenUnit);
  ASSERT_TRUE(ad);
  Record(*ad);
  // Game time stands still from here on. An ad that counted scaled time would never reach 1.5 s
  // and the wait below would fail.
  E().SetTimeScale(0);
  ad->Show();
  ASSERT_TRUE(TestAdView::Current());
  EXPECT_TRUE(TestAdView::Current()->content().appOpen);
  const double shown = E().realTime();
  ASSERT_TRUE(FramesUntil([&] { return !events.empty() && events.back() == "closed"; }, 600));
  EXPECT_NEAR(E().realTime() - shown, 1.5, 1.0 / 60 + 1e-6);
}

// closeAfter (0.5) is deliberately shorter than the duration (2). If a rewarded ad obeyed it, the
// button would be there at the one-second check.
TEST_F(AcornAdsTest, ARewardedAdCountsDownBeforeGrantingAndOffersCloseOnlyThen) {
  sdk::AdExchange::Get().SetProfile(Profile(R"({"default": {"duration": 2, "closeAfter": 0.5}})"));
  InitializeSdk();
  auto ad = Load<sdk::AcornRewardedAd>(AcornAds::kTestRewardedUnit);
  ASSERT_TRUE(ad);
  Record(*ad);
  int rewards = 0;
  double grantedAt = 0;
  // The reward callback adds no word to `events`, so its place in the order is checked from
  // inside: the last word at that moment must be "paid".
  ad->Show([&](const sdk::AcornReward& r) {
    ++rewards;
    grantedAt = E().realTime();
    EXPECT_GT(r.Amount, 0);
    EXPECT_EQ(events.back(), "paid") << "paid right before the reward";
  });
  const double shown = E().realTime();
  EXPECT_EQ(events, (std::vector<std::string>{"opened", "impression"}));
  // One second is past closeAfter but only halfway through the duration, so neither payment nor
  // reward may have come yet.
  Seconds(1);
  EXPECT_EQ(rewards, 0);
  EXPECT_EQ(std::count(events.begin(), events.end(), "paid"), 0) << "not paid before it was watched";
  EXPECT_FALSE(TestAdView::Current()->closable()) << "no close before the reward, whatever closeAfter says";
  Tap(TestAdView::CloseButtonCentre());
  EXPECT_TRUE(TestAdView::Current()) << "a tap on the hidden close button does not close";
  ASSERT_TRUE(FramesUntil([&] { return rewards == 1; }, 600));
  EXPECT_NEAR(grantedAt - shown, 2, 1.0 / 60 + 1e-6);
  // Two more frames leave room for the close to arrive and for a wrong second reward to show up in
  // the count.
  Frames(2);
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(events, (std::vector<std::string>{"opened", "impression", "clicked", "paid", "closed"}))
      << "the tap on the hidden close button was a click; headless, it closes right after granting";
}

// Covers three refusals: another ad is on screen, the ad was already shown, and the ad was
// destroyed. Each must raise exactly one failure event.
TEST_F(AcornAdsTest, ShowsThatCannotHappenFailToShowAndChangeNothing) {
  InitializeSdk();
  auto first = Load<sdk::AcornInterstitialAd>(AcornAds::kTestInterstitialUnit);
  auto second = Load<sdk::AcornInterstitialAd>(AcornAds::kTestInterstitialUnit);
  auto released = Load<sdk::AcornInterstitialAd>(AcornAds::kTestInterstitialUnit);
  ASSERT_TRUE(first && second && released);
  EXPECT_NE(first->serial(), second->serial());
  // Shown before it is recorded, so its opening events stay out of the list and the next check
  // sees only the refusal of `second`.
  first->Show();
  Record(*second);
  second->Show();
  EXPECT_EQ(events, (std::vector<std::string>{"failed AdShowing"})) << "one full-screen ad at a time";
  EXPECT_TRUE(second->CanShowAd()) << "it can be shown later";
  events.clear();
  Record(*first);
  // This ad is still on screen, yet the answer is AdAlreadyUsed and not AdShowing: having been
  // used counts before the screen being taken.
  first->Show();
  EXPECT_EQ(events, (std::vector<std::string>{"failed AdAlreadyUsed"}));
  // Waits for the first ad to end, so that the refusal of `released` cannot come from a busy
  // screen. The first ad is recorded by now, so its closing adds a word, which the clear below
  // removes.
  FramesUntil([] { return !TestAdView::Current(); });
  events.clear();
  // Destroying an ad that was never shown uses it up: a later Show gives the same error as a
  // second showing.
  released->Destroy();
  EXPECT_FALSE(released->CanShowAd());
  Record(*released);
  released->Show();
  EXPECT_EQ(events, (std::vector<std::string>{"failed AdAlreadyUsed"}));
  EXPECT_FALSE(TestAdView::Current());
}

// The counterpart of the interstitial test above: the same three events in the same order, but
// held back until a frame runs.
TEST_F(AcornAdsTest, WithTheMainThreadOptionEventsArriveBetweenFramesNeverInsideTheCall) {
  InitializeSdk(/*eventsOnMainThread=*/true);
  auto ad = Load<sdk::AcornInterstitialAd>(AcornAds::kTestInterstitialUnit);
  ASSERT_TRUE(ad);
  Record(*ad);
  ad->Show();
  EXPECT_TRUE(events.empty());
  Frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"opened", "impression", "paid"}));

  bool ran = false;
  // Work posted by the game waits for the next frame in the same way as the ad events do.
  AcornAds::Get().MainThreadExecute([&] { ran = true; });
  EXPECT_FALSE(ran);
  Frames(1);
  EXPECT_TRUE(ran);
}

TEST_F(AcornAdsTest, LoadErrorsComeFromTheExchangeAndTheDoubleCanAnswerWithNothing) {
  // A fill of 0 leaves this unit no chance of an ad, and the rule names the error to answer with.
  // Other units do not match the rule and keep the default terms.
  sdk::AdExchange::Get().SetProfile(
      Profile(R"({"rules": [{"unit": "dead-unit", "fill": 0, "error": "InternalError"}]})"));
  InitializeSdk();
  std::optional<AcornAdError> error;
  EXPECT_FALSE(Load<sdk::AcornRewardedAd>("dead-unit", &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, AdErrorCode::InternalError);
  EXPECT_FALSE(error->GetMessage().empty());
  EXPECT_TRUE(Load<sdk::AcornRewardedAd>(AcornAds::kTestRewardedUnit)) << "test units fill whatever the profile";

  // Decides per request whether the answer stays empty; here the format alone selects it, so
  // rewarded loads are not affected.
  AcornAds::Get().deliverNothing = [](const sdk::AdLoadRequest& r) { return r.format == "interstitial"; };
  error.reset();
  // The callback does run, with a null ad and no error, so Load's wait still ends. The load_empty
  // line in the trace tells this case from an ordinary failure.
  EXPECT_FALSE(Load<sdk::AcornInterstitialAd>(AcornAds::kTestInterstitialUnit, &error));
  EXPECT_FALSE(error) << "neither an ad nor an error";
  EXPECT_EQ(sdk::SdkTrace::Get().Find("load_empty", AcornAds::kNetwork).size(), 1u);
}

// Loading and showing happen under different placements, as they may in a game, and each event
// must carry the one whose call led to it.
TEST_F(AcornAdsTest, TheTraceHoldsEveryCallAndEventWithThePlacementThatAsked) {
  sdk::AdExchange::Get().SetProfile(Profile(R"({"default": {"duration": 1}})"));
  InitializeSdk();
  std::shared_ptr<sdk::AcornInterstitialAd> ad;
  {
    // Load runs its frames inside this scope, so the "loaded" event arrives while the scope is
    // still open.
    sdk::SdkTrace::PlacementScope scope("Start_Interstitial_Ad");
    ad = Load<sdk::AcornInterstitialAd>(AcornAds::kTestInterstitialUnit);
  }
  ASSERT_TRUE(ad);
  {
    // This scope ends right after Show, but "closed" comes during the frames that follow and still
    // has to name it. The placement therefore has to be remembered from Show and not looked up
    // when the event is raised.
    sdk::SdkTrace::PlacementScope scope("GameOverHome_Interstitial_Ad");
    ad->Show();
  }
  FramesUntil([] { return !TestAdView::Current(); });
  std::vector<std::string> seen;
  for (const auto& l : sdk::SdkTrace::Get().Lines()) {
    // Leaves out the exchange's own lines, and SDK-wide lines such as start-up, which name no ad
    // unit.
    if (l.value("network", "") != AcornAds::kNetwork || !l.contains("unit")) continue;
    // A line without a placement gets "-", so the omission shows in the comparison below.
    seen.push_back(l["event"].get<std::string>() + " " + l.value("placement", "-"));
    EXPECT_EQ(l["format"], "interstitial");
    EXPECT_EQ(l["unit"], AcornAds::kTestInterstitialUnit);
    EXPECT_TRUE(l.contains("t") && l.contains("frame"));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "load Start_Interstitial_Ad", "loaded Start_Interstitial_Ad", "show GameOverHome_Interstitial_Ad",
                      "opened GameOverHome_Interstitial_Ad", "impression GameOverHome_Interstitial_Ad",
                      "paid GameOverHome_Interstitial_Ad", "closed GameOverHome_Interstitial_Ad"}));
}

// The file is opened before the SDK starts, so the start-up calls are expected in it too.
TEST_F(AcornAdsTest, TheTraceFileGetsOneJsonObjectPerLine) {
  const std::string path = ::testing::TempDir() + "acorn-trace.ndjson";
  std::string error;
  ASSERT_TRUE(sdk::SdkTrace::Get().Open(path, error)) << error;
  InitializeSdk();
  Load<sdk::AcornInterstitialAd>(AcornAds::kTestInterstitialUnit);
  // Closed before reading, so that lines still buffered reach the file.
  sdk::SdkTrace::Get().Close();
  std::ifstream in(path);
  std::vector<std::string> traced;
  for (std::string line; std::getline(in, line);) {
    // With exceptions turned off, a broken line parses to a discarded value, which is not an
    // object. The assertion then fails and prints the line, where a throw would hide it.
    auto j = nlohmann::json::parse(line, nullptr, false);
    ASSERT_TRUE(j.is_object()) << line;
    // Finding the text at position 0 means the line starts with it. The raw line is checked
    // because a parsed nlohmann::json object sorts its keys and loses the written order.
    EXPECT_EQ(line.rfind("{\"t\":", 0), 0u) << "time first: " << line;
    traced.push_back(j["network"].get<std::string>() + " " + j["event"].get<std::string>());
  }
  // The exchange's request and answer lie between the network's "load" and "loaded", which shows
  // the load passing through the exchange.
  EXPECT_EQ(traced, (std::vector<std::string>{"Acorn set_raise_ad_events_on_main_thread", "Acorn initialize",
                                              "Acorn initialized", "Acorn load", "exchange request", "exchange answer",
                                              "Acorn loaded"}));
  EXPECT_FALSE(sdk::SdkTrace::Get().Open("/nonexistent-dir/t.ndjson", error));
  EXPECT_EQ(error, "cannot write the trace file /nonexistent-dir/t.ndjson");
}

}  // namespace
