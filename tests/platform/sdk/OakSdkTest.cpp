// The second network's SDK stand-in: start-up with its key, banners and medium
// rectangles (hidden until shown, moved, paid once per ad, destroyed), the
// full-screen event sequences, failed displays, and events that never arrive
// inside the call that caused them.
#include <gtest/gtest.h>

#include "AdSdkFixture.h"
#include "platform/sdk/OakSdk.h"
#include "platform/sdk/TestAdView.h"

namespace {

using sdk::OakSdk;
using sdk::TestAdView;

class OakSdkTest : public testing_support::AdSdkFixture {
 protected:
  void SetUp() override {
    AdSdkFixture::SetUp();
    std::string error;
    auto p = sdk::AdProfile::Parse(
        R"({"default": {"fill": 1, "latency": 0, "duration": 0.2, "closeAfter": 0.1, "revenue": 0.25},
                                       "rules": [{"network": "OAK", "unit": "empty", "fill": 0, "error": "NoFill"}]})",
        "p.json", error);
    ASSERT_TRUE(p) << error;
    sdk::AdExchange::Get().SetProfile(*p);
  }
  void Start(const std::string& key = "k3y-of-the-test") {
    OakSdk& oak = OakSdk::Get();
    oak.SetSdkKey(key);
    oak.InitializeSdk();
    Frames(1);
  }
  // Records every event of `events` as "<event>:<unit>".
  void Record(sdk::OakAdEvents& e) {
    e.OnAdLoadedEvent.Add([this](const std::string& u, const sdk::AdInfo&) { seen.push_back("loaded:" + u); });
    e.OnAdLoadFailedEvent.Add([this](const std::string& u, const sdk::OakErrorInfo& err) {
      seen.push_back("load_failed:" + u + ":" + err.Name());
    });
    e.OnAdRevenuePaidEvent.Add([this](const std::string& u, const sdk::AdInfo& i) {
      seen.push_back("revenue:" + u);
      paid = i;
    });
    e.OnAdDisplayedEvent.Add([this](const std::string& u, const sdk::AdInfo&) { seen.push_back("displayed:" + u); });
    e.OnAdDisplayFailedEvent.Add([this](const std::string& u, const sdk::OakErrorInfo& err, const sdk::AdInfo&) {
      seen.push_back("display_failed:" + u + ":" + err.Name());
    });
    e.OnAdHiddenEvent.Add([this](const std::string& u, const sdk::AdInfo&) { seen.push_back("hidden:" + u); });
    e.OnAdReceivedRewardEvent.Add([this](const std::string& u, const sdk::OakReward& r, const sdk::AdInfo&) {
      seen.push_back("reward:" + u + ":" + std::to_string(r.Amount));
    });
  }
  std::vector<std::string> seen;
  sdk::AdInfo paid;
};

TEST_F(OakSdkTest, StartUpNeedsAKeyAndTracesOnlyItsFingerprint) {
  struct Case {
    std::string key;
    bool started;
  } cases[] = {{"AbC_dEf-0123456789", true}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    TearDown();
    SetUp();
    seen.clear();
    OakSdk& oak = OakSdk::Get();
    std::vector<bool> reported;
    oak.OnSdkInitializedEvent.Add(
        [&](const sdk::OakSdkConfiguration& s) { reported.push_back(s.IsSuccessfullyInitialized); });
    oak.SetSdkKey(c.key);
    oak.InitializeSdk();
    EXPECT_TRUE(reported.empty()) << "never inside the call";
    Frames(1);
    EXPECT_EQ(reported, std::vector<bool>{c.started});
    EXPECT_EQ(oak.IsInitialized(), c.started);
    Record(oak.Interstitial);
    oak.LoadInterstitial("inter");
    Frames(3);
    EXPECT_EQ(seen, std::vector<std::string>{c.started ? "loaded:inter" : "load_failed:inter:InvalidRequest"});
    if (!c.key.empty()) {
      for (const auto& l : sdk::SdkTrace::Get().Lines()) EXPECT_EQ(l.dump().find(c.key), std::string::npos) << l.dump();
    }
  }
}

TEST_F(OakSdkTest, BannersStayHiddenUntilShownMoveAndArePaidOncePerAd) {
  Start();
  OakSdk& oak = OakSdk::Get();
  Record(oak.Banner);
  Record(oak.MRec);
  oak.CreateBanner("strip", sdk::OakAdPosition::BottomCenter);
  oak.CreateMRec("square", sdk::OakAdPosition::Centered);
  oak.CreateMRec("empty", sdk::OakAdPosition::TopLeft);
  EXPECT_TRUE(seen.empty());
  Frames(3);
  EXPECT_EQ(seen, (std::vector<std::string>{"loaded:strip", "loaded:square", "load_failed:empty:NoFill"}));
  EXPECT_TRUE(oak.VisibleBanners().empty()) << "created hidden";

  seen.clear();
  oak.ShowBanner("strip");
  oak.ShowMRec("square");
  oak.ShowMRec("empty");  // nothing loaded: nothing to see
  auto visible = oak.VisibleBanners();
  ASSERT_EQ(visible.size(), 2u);
  EXPECT_EQ(visible[0].unit, "strip");
  EXPECT_EQ(visible[0].position, sdk::OakAdPosition::BottomCenter);
  EXPECT_EQ(visible[0].width, 320);
  EXPECT_EQ(visible[0].height, 50);
  EXPECT_EQ(visible[1].unit, "square");
  EXPECT_EQ(visible[1].width, 300);

  oak.UpdateBannerPosition("strip", sdk::OakAdPosition::TopRight);
  oak.SetBannerExtraParameter("strip", "adaptive_banner", "true");
  oak.HideBanner("strip");
  oak.ShowBanner("strip");
  Frames(2);
  visible = oak.VisibleBanners();
  ASSERT_EQ(visible.size(), 2u);
  EXPECT_EQ(visible[0].position, sdk::OakAdPosition::TopRight);
  EXPECT_TRUE(visible[0].adaptive);
  // One paid impression per loaded ad, however often it is shown again.
  EXPECT_EQ(seen, (std::vector<std::string>{"revenue:strip", "revenue:square"}));
  EXPECT_EQ(paid.AdFormat, "MREC");
  EXPECT_DOUBLE_EQ(paid.Revenue, 0.25);
  EXPECT_EQ(paid.NetworkName, OakSdk::kServingNetwork);

  oak.DestroyBanner("strip");
  oak.HideMRec("square");
  EXPECT_TRUE(oak.VisibleBanners().empty());
  EXPECT_FALSE(oak.ViewState(OakSdk::kBanner, "strip"));
}

TEST_F(OakSdkTest, AFailedBannerLoadIsRetriedAfterItsDelayUntilItFills) {
  Start();
  OakSdk& oak = OakSdk::Get();
  Record(oak.Banner);
  Record(oak.MRec);
  oak.CreateBanner("empty", sdk::OakAdPosition::BottomCenter);
  oak.CreateMRec("empty", sdk::OakAdPosition::Centered);
  oak.ShowBanner("empty");
  Frames(3);
  EXPECT_EQ(seen, (std::vector<std::string>{"load_failed:empty:NoFill", "load_failed:empty:NoFill"}));

  // Nothing is asked again before the delay has passed; then each view asks again, and fails again.
  seen.clear();
  Seconds(float(OakSdk::kViewRetrySeconds) - 0.5f);
  EXPECT_TRUE(seen.empty());
  Seconds(1);
  EXPECT_EQ(seen, (std::vector<std::string>{"load_failed:empty:NoFill", "load_failed:empty:NoFill"}));
  EXPECT_EQ(oak.ViewState(OakSdk::kBanner, "empty")->failuresInARow, 2);

  // The unit fills now: the next retry loads it, the shown banner appears and is paid; a destroyed view is not retried.
  std::string error;
  auto fills = sdk::AdProfile::Parse(R"({"default": {"fill": 1, "latency": 0, "revenue": 0.25}})", "p.json", error);
  ASSERT_TRUE(fills) << error;
  sdk::AdExchange::Get().SetProfile(*fills);
  oak.DestroyMRec("empty");
  seen.clear();
  Seconds(float(OakSdk::kViewRetrySeconds) + 0.5f);
  EXPECT_EQ(seen, (std::vector<std::string>{"loaded:empty", "revenue:empty"}));
  ASSERT_EQ(oak.VisibleBanners().size(), 1u);
  EXPECT_EQ(oak.ViewState(OakSdk::kBanner, "empty")->failuresInARow, 0);

  // A loaded banner is not asked for again.
  seen.clear();
  Seconds(float(OakSdk::kViewRetrySeconds) * 2);
  EXPECT_TRUE(seen.empty());
  int retries = 0;
  for (const auto& l : sdk::SdkTrace::Get().Lines())
    if (l.value("network", "") == OakSdk::kNetwork && l.value("event", "") == "retry") ++retries;
  EXPECT_EQ(retries, 3) << "two retries of the banner, one of the medium rectangle";
}

TEST_F(OakSdkTest, FullScreenAdsRaiseTheirEventsInOrderAfterTheCallAndFailWithoutAReadyAd) {
  struct Case {
    const char* format;
    std::vector<std::string> events;
  } cases[] = {
      {"interstitial", {"displayed:u", "revenue:u", "hidden:u"}},
      // A rewarded ad is paid when its countdown ends, right before its reward.
      {"rewarded", {"displayed:u", "revenue:u", "reward:u:10", "hidden:u"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    TearDown();
    SetUp();
    seen.clear();
    Start();
    OakSdk& oak = OakSdk::Get();
    const bool rewarded = c.format == std::string("rewarded");
    sdk::OakAdEvents& events = rewarded ? oak.Rewarded : oak.Interstitial;
    auto load = [&] { rewarded ? oak.LoadRewardedAd("u") : oak.LoadInterstitial("u"); };
    auto ready = [&] { return rewarded ? oak.IsRewardedAdReady("u") : oak.IsInterstitialReady("u"); };
    auto show = [&] { rewarded ? oak.ShowRewardedAd("u") : oak.ShowInterstitial("u"); };
    Record(events);

    show();  // nothing loaded
    EXPECT_TRUE(seen.empty()) << "never inside the call";
    Frames(1);
    EXPECT_EQ(seen, std::vector<std::string>{"display_failed:u:InvalidRequest"});

    seen.clear();
    load();
    EXPECT_FALSE(ready());
    Frames(2);
    EXPECT_TRUE(ready());
    show();
    EXPECT_FALSE(ready()) << "a show uses the ad up";
    ASSERT_TRUE(TestAdView::Current());
    EXPECT_EQ(TestAdView::Current()->content().network, "OAK");
    EXPECT_EQ(TestAdView::Current()->content().rewarded, rewarded);
    ASSERT_TRUE(FramesUntil([] { return !TestAdView::Current(); }));
    Frames(2);
    std::vector<std::string> expected{"loaded:u"};
    expected.insert(expected.end(), c.events.begin(), c.events.end());
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(paid.AdFormat, rewarded ? "REWARDED" : "INTER");

    // Another full-screen ad is up: the display fails and the ad is used up.
    seen.clear();
    load();
    Frames(2);
    ASSERT_TRUE(TestAdView::Open({}, {}));
    show();
    Frames(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"loaded:u", "display_failed:u:AdShowing"}));
    EXPECT_FALSE(ready());
    TestAdView::Current()->Close();
  }
}

}  // namespace
