// The first network's banner and square-banner views in its controller: one view
// per format replaced by every request, the collapsible request, the identifier
// waterfall, removed ads and the paid-impression report.
#include <gtest/gtest.h>

#include <map>

#include "ads/AcornAdsController.h"
#include "ads/RemoteValues.h"
#include "analytics/AttributionHandler.h"
#include "platform/engine/Log.h"
#include "platform/sdk/AdProfile.h"
#include "platform/sdk/ProgressionAnalyticsService.h"
#include "platform/sdk/SdkTrace.h"
#include "platform/ui/UISystem.h"
#include "support/AdsFixture.h"

namespace {

using sdk::AcornAdPosition;
using sdk::AcornAds;
using sdk::AcornAdSize;

// Shared setup for the banner tests. The profile gives a filled load, no latency and revenue of
// 0.25, the amount the paid-impression test looks for. Each test calls Started() first, sends
// requests to the controller it returns, then checks the held views, the trace lines and the log.
// A test that needs failing loads swaps the profile before calling Started().
class AcornBannersTest : public testing_support::AdsFixture {
 protected:
  AcornBannersTest() : AdsFixture(R"({"default": {"fill": 1, "latency": 0, "revenue": 0.25}})") {}
  // The identifiers are assigned after the four frames, so nothing that runs during those frames
  // can overwrite them. Every identifier is distinct, which lets a trace line show both the format
  // and the position in the waterfall.
  AcornAdsController& Started() {
    rv = CreateRemoteValues();
    Create("Attribution")->AddComponent<AttributionHandler>();
    Frames(4);
    acorn->Acorn_Banner_Ids = {"banner-0", "banner-1", "banner-2"};
    acorn->Acorn_SquareBanner_Ids = {"square-0", "square-1", "square-2"};
    return *acorn;
  }
  // Trace lines of the first network with `event` of `format`.
  static std::vector<nlohmann::json> Traced(const std::string& event, const std::string& format) {
    // The qualification is required: this two-argument overload hides the base one, so an
    // unqualified call with three arguments would not compile.
    return AdsFixture::Traced("Acorn", event, format);
  }
  // Null until Started() runs, so a test may touch the remote values only after that call.
  RemoteValues* rv = nullptr;
};

TEST_F(AcornBannersTest, EveryRequestReplacesTheViewOfItsFormat) {
  AcornAdsController& a = Started();
  a.RequestBannerAd(AcornAdSize::Banner(), AcornAdPosition::Bottom);
  a.RequestSquareBannerAd(AcornAdPosition::TopLeft);
  // Fatal on failure, because the lines below dereference both views.
  ASSERT_TRUE(Until([&] { return a.bannerView->visible() && a.SquarebannerView->visible(); }));
  // A second handle to the view, so it can still be questioned after the controller has moved on
  // to its replacement.
  auto firstBanner = a.bannerView;
  EXPECT_EQ(firstBanner->unitId(), "banner-0");
  EXPECT_EQ(firstBanner->position(), AcornAdPosition::Bottom);
  EXPECT_EQ(a.SquarebannerView->unitId(), "square-0");
  EXPECT_EQ(a.SquarebannerView->size(), AcornAdSize::MediumRectangle());

  // The same placement twice: a new view each time, the old one released.
  a.RequestBannerAd(AcornAdSize::SmartBanner(), AcornAdPosition::Top);
  // No frame is stepped between the request and this check: the old view is released inside the
  // request itself.
  EXPECT_TRUE(firstBanner->destroyed());
  EXPECT_NE(a.bannerView, firstBanner);
  ASSERT_TRUE(Until([&] { return a.bannerView->visible(); }));
  // An old banner left on screen would make this three.
  EXPECT_EQ(sdk::AcornBannerView::Visible().size(), 2u) << "one banner and one square banner";

  a.DestroyBannerAd();
  a.DestroySquareBannerAd();
  EXPECT_FALSE(a.bannerView);
  EXPECT_FALSE(a.SquarebannerView);
  EXPECT_TRUE(sdk::AcornBannerView::Visible().empty());
  a.DestroyBannerAd();  // nothing held: nothing happens
  // One line comes from the replacement by the second request and one from the first
  // DestroyBannerAd(). A third would mean that the call with no view held had reached the SDK.
  EXPECT_EQ(Traced("destroy", "banner").size(), 2u);
}

// The request must combine two conditions: the remote switch is on, and the position is exactly
// Top or Bottom. Corner and centre positions get no extras even with the switch on.
TEST_F(AcornBannersTest, OnlyTheCentredEdgesGetTheCollapsibleParameter) {
  struct Case {
    bool collapsible;
    AcornAdPosition position;
    const char* extra;  // nullptr: none
  } cases[] = {
      {true, AcornAdPosition::Top, "top"},       {true, AcornAdPosition::Bottom, "bottom"},
      {true, AcornAdPosition::TopLeft, nullptr}, {true, AcornAdPosition::Center, nullptr},
      {false, AcornAdPosition::Top, nullptr},    {false, AcornAdPosition::Bottom, nullptr},
  };
  AcornAdsController& a = Started();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.collapsible << " " << sdk::AcornAdPositionName(c.position));
    // Dropping the earlier lines lets each case expect exactly one load per format.
    sdk::SdkTrace::Get().ClearLines();
    // Set before the requests, since the switch is consulted while the load is being built.
    rv->Collapsible_Banner = c.collapsible;
    a.RequestBannerAd(AcornAdSize::Banner(), c.position);
    a.RequestSquareBannerAd(c.position);
    // Read without stepping a frame, so the load line has to be written during the request.
    auto loads = Traced("load", "banner");
    ASSERT_EQ(loads.size(), 1u);
    if (c.extra) EXPECT_EQ(loads[0]["extras"], (nlohmann::json{{"collapsible", c.extra}}));
    else EXPECT_FALSE(loads[0].contains("extras"));
    // The keyword goes out in every case, whether or not the extras are present.
    EXPECT_EQ(loads[0]["keywords"], nlohmann::json::array({AcornAdsController::kRequestKeyword}));
    auto squares = Traced("load", "medium_rectangle");
    ASSERT_EQ(squares.size(), 1u);
    EXPECT_FALSE(squares[0].contains("extras")) << "a square banner is never collapsible";
  }
}

TEST_F(AcornBannersTest, FailedLoadsWalkTheIdentifiersWithTheSameArguments) {
  // Replaces the fixture's profile before anything is requested, so that every load ends in NoFill
  // and the walk reaches the last identifier.
  UseProfile(R"({"default": {"fill": 0, "latency": 0, "error": "NoFill"}})");
  struct Case {
    const char* format;
    std::function<void(AcornAdsController&)> request;
    // A pointer to member lets one loop body check the separate cursor that each format keeps.
    int AcornAdsController::*cursor;
    std::vector<std::string> units;
    const char* exhausted;
  } cases[] = {
      {"banner",
       [](AcornAdsController& a) { a.RequestBannerAd(AcornAdSize::SmartBanner(), AcornAdPosition::BottomRight); },
       &AcornAdsController::currentBanner,
       {"banner-0", "banner-1", "banner-2"},
       "Failed to load all Acorn Banners."},
      {"medium_rectangle",
       [](AcornAdsController& a) { a.RequestSquareBannerAd(AcornAdPosition::Center); },
       &AcornAdsController::currentSquareBanner,
       {"square-0", "square-1", "square-2"},
       "Failed to load all Acorn Square Banner."},
  };
  AcornAdsController& a = Started();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    sdk::SdkTrace::Get().ClearLines();
    c.request(a);
    // Enough frames for three failures in a row, each of which triggers the next request.
    Frames(12);
    EXPECT_EQ(Units(Traced("create", c.format)), c.units) << "three views in turn";
    // Three creations but two releases: the third view has failed as well, yet nothing replaces
    // it, so the controller still holds it.
    EXPECT_EQ(Traced("destroy", c.format).size(), 2u) << "each retry replaces the failed view";
    for (auto& created : Traced("create", c.format)) {
      // Wrapping one side in std::string compares the characters; two plain char pointers would
      // compare addresses.
      EXPECT_EQ(created["size"], c.format == std::string("banner") ? "SMART_BANNER" : "MEDIUM_RECTANGLE");
      EXPECT_EQ(created["position"], c.format == std::string("banner") ? "BottomRight" : "Center");
    }
    EXPECT_TRUE(engine::Log::Contains(c.exhausted));
    // The cursor rests on the last valid index, 2 of 0 to 2. It neither runs past the end nor
    // wraps back to 0.
    EXPECT_EQ(a.*(c.cursor), 2);

    // A later placement request loads the last identifier once, without walking.
    sdk::SdkTrace::Get().ClearLines();
    c.request(a);
    Frames(8);
    // The cursor was left at 2, so the request starts at "banner-2" or "square-2", and that
    // failure ends the walk at once. A cursor reset to 0 would give three loads here.
    EXPECT_EQ(Units(Traced("load", c.format)), std::vector<std::string>{c.units.back()});
    EXPECT_EQ(a.*(c.cursor), 2);
  }
  EXPECT_TRUE(engine::Log::Contains("Failed To load Acorn Square Banner = 1"));
  EXPECT_TRUE(engine::Log::Contains("Now Calling Acorn Banner = 2"));
  EXPECT_TRUE(engine::Log::Contains("Acorn Banner ad 0 failed to load with error: "));
}

TEST_F(AcornBannersTest, RemovedAdsOnlyLogAndLeaveTheViewOnScreen) {
  AcornAdsController& a = Started();
  a.RequestBannerAd(AcornAdSize::Banner(), AcornAdPosition::Top);
  a.RequestSquareBannerAd(AcornAdPosition::Top);
  ASSERT_TRUE(Until([&] { return a.bannerView->visible() && a.SquarebannerView->visible(); }));
  // Both handles are kept to prove below that the refused requests left these same views in place.
  auto banner = a.bannerView, square = a.SquarebannerView;
  // Set only once both views are up, because requests made after this point are refused.
  rv->AdsPurchased = true;
  E().prefs().SetInt("RemoveAds", 0);  // the stored value is not what the views consult
  sdk::SdkTrace::Get().ClearLines();
  a.RequestBannerAd(AcornAdSize::Banner(), AcornAdPosition::Bottom);
  a.RequestSquareBannerAd(AcornAdPosition::Bottom);
  // Gives a creation that was merely delayed the chance to appear in the trace.
  Frames(3);
  EXPECT_EQ(a.bannerView, banner);
  EXPECT_EQ(a.SquarebannerView, square);
  EXPECT_TRUE(banner->visible() && square->visible());
  // The trace was cleared after the first requests, so a line here could come only from the
  // refused ones.
  EXPECT_TRUE(Traced("create", "banner").empty());
  EXPECT_TRUE(engine::Log::Contains("Banner Not Shown. Because You have Purchased Banner Ads."));
  EXPECT_TRUE(engine::Log::Contains("Square Banner Not Shown. Because You have Purchased Square Banner Ads."));
  // A hide still releases them.
  a.DestroyBannerAd();
  a.DestroySquareBannerAd();
  EXPECT_TRUE(banner->destroyed() && square->destroyed());
}

TEST_F(AcornBannersTest, EachPaidImpressionIsReportedAndTestModeUsesTheBannerTestUnitForBoth) {
  AcornAdsController& a = Started();
  // With the flag set before any request, the configured "banner-0" and "square-0" must not appear
  // in the loads.
  rv->TestAds = true;
  a.RequestBannerAd(AcornAdSize::Banner(), AcornAdPosition::Bottom);
  // Waits for the first view's impression before asking again, since the next request releases
  // that view. The logged value is in millionths: 0.25 * 1,000,000 = 250000. The square banner's
  // message contains this same text, so this wait has to come before the square banner is
  // requested.
  ASSERT_TRUE(
      Until([&] { return engine::Log::Contains("Banner ad received a paid event. (currency: USD, value: 250000"); }));
  a.RequestBannerAd(AcornAdSize::Banner(), AcornAdPosition::Bottom);  // the placement again: a second impression
  a.RequestSquareBannerAd(AcornAdPosition::TopLeft);
  ASSERT_TRUE(Until(
      [&] { return engine::Log::Contains("Square Banner ad received a paid event. (currency: USD, value: 250000"); }));
  // The second banner's paid message reads like the first one, so a log search could not tell them
  // apart. These frames give it time to be reported.
  Frames(4);
  EXPECT_EQ(Units(Traced("load", "banner")), std::vector<std::string>(2, AcornAds::kTestBannerUnit));
  EXPECT_EQ(Units(Traced("load", "medium_rectangle")), std::vector<std::string>{AcornAds::kTestBannerUnit});

  // The progression ad events of each placement, in order (the two formats' loads interleave).
  std::map<std::string, std::vector<std::string>> adEvents;
  // Lookups with a default skip events that lack a category or an ad type. Grouping by placement
  // keeps the order within each format while ignoring how the two interleave.
  for (auto& e : Received("progression_analytics"))
    if (e["params"].value("category", "") == "ad" && e["params"].value("adType", "") == "Banner")
      adEvents[e["params"]["placement"]].push_back(e["params"]["action"]);
  // Two full rounds, one for each banner view requested.
  EXPECT_EQ(adEvents["Banner"],
            (std::vector<std::string>{"Loaded", "Show", "RewardReceived", "Loaded", "Show", "RewardReceived"}));
  EXPECT_EQ(adEvents["SquareBanner"], (std::vector<std::string>{"Loaded", "Show", "RewardReceived"}));
  // The two lookups above would have inserted missing keys, so a size of two shows that no third
  // placement reported anything.
  EXPECT_EQ(adEvents.size(), 2u);
  auto revenue = Received("attribution", "ad_revenue");
  // Two banner impressions plus one square banner impression.
  ASSERT_EQ(revenue.size(), 3u);
  for (auto& r : revenue) {
    EXPECT_EQ(r["params"]["source"], "acorn_sdk");
    EXPECT_DOUBLE_EQ(r["params"]["revenue"].get<double>(), 0.25);
  }
  const auto& subs = sdk::ProgressionAnalyticsService::Get().acornSubscriptions();
  // One subscription for each of the three views requested, in request order, which puts the
  // square banner last.
  ASSERT_EQ(subs.size(), 3u);
  EXPECT_EQ(subs[2].first, AcornAds::kTestBannerUnit);
  // All three views share the test unit, so only the serial can tell which view was subscribed.
  EXPECT_EQ(subs[2].second, a.SquarebannerView->serial()) << "the current view's ad";
}

}  // namespace
