// The first network's banner view: its event sequence, what a release stops,
// collapsible banners, failed loads, and the sizes it takes on a screen.
#include <gtest/gtest.h>

#include "AdSdkFixture.h"
#include "platform/sdk/AcornBannerView.h"

namespace {

using sdk::AcornAdPosition;
using sdk::AcornAdSize;
using sdk::AcornBannerView;

// Record turns a view's callbacks into words in `events`, as for the full-screen ads. The SDK is
// started with events on the main thread, so they arrive only when frames run. That is why the
// tests run a few frames after a load or tap before they look at the list.
class AcornBannerViewTest : public testing_support::AdSdkFixture {
 protected:
  // The base set-up comes first, then the SDK start, so every test here begins with loads allowed.
  void SetUp() override {
    AdSdkFixture::SetUp();
    InitializeSdk(true);
  }
  // Records every event of `view` as a word.
  void Record(AcornBannerView& view) {
    view.OnBannerAdLoaded = [this] { events.push_back("loaded"); };
    // The error's name is joined to the word, so one comparison covers both the event and its
    // cause.
    view.OnBannerAdLoadFailed = [this](const sdk::AcornAdError& e) {
      events.push_back("failed:" + std::string(sdk::AdErrorCodeName(e.code)));
    };
    view.OnAdImpressionRecorded = [this] { events.push_back("impression"); };
    view.OnAdPaid = [this](const sdk::AcornAdValue& v) {
      events.push_back("paid");
      paid = v;
    };
    view.OnAdClicked = [this] { events.push_back("clicked"); };
    view.OnAdFullScreenContentOpened = [this] { events.push_back("opened"); };
    view.OnAdFullScreenContentClosed = [this] { events.push_back("closed"); };
  }
  // Builds a request with one keyword. An empty text leaves the "collapsible" extra out altogether
  // instead of sending it empty.
  static sdk::AcornAdRequest Request(const std::string& collapsible = "") {
    auto b = sdk::AcornAdRequest::Builder().AddKeyword("ragdoll-party-game");
    if (!collapsible.empty()) b.AddExtra("collapsible", collapsible);
    return b.Build();
  }
  std::vector<std::string> events;
  sdk::AcornAdValue paid;
};

// Follows one view from creation through load, payment and tap to release.
TEST_F(AcornBannerViewTest, ALoadedViewShowsItselfIsPaidOnceAndTapsAreClicks) {
  auto view = AcornBannerView::Create("unit-b", AcornAdSize::Banner(), AcornAdPosition::Bottom);
  Record(*view);
  EXPECT_FALSE(view->visible()) << "a new view is hidden";
  view->LoadAd(Request());
  EXPECT_TRUE(events.empty()) << "a load never answers inside the call";
  // Three events end the wait, and the two frames after it give a surplus one, such as a second
  // payment, the chance to appear.
  ASSERT_TRUE(FramesUntil([&] { return events.size() >= 3; }));
  Frames(2);
  EXPECT_EQ(events, (std::vector<std::string>{"loaded", "impression", "paid"}));
  EXPECT_TRUE(view->visible());
  EXPECT_NE(view->serial(), 0u);
  EXPECT_EQ(paid.CurrencyCode, "USD");
  EXPECT_EQ(paid.Value, 2000) << "the embedded profile's 0.002 per impression, in micros";
  ASSERT_EQ(AcornBannerView::Visible().size(), 1u);
  // The list hands out the very same view object the test holds, not a copy of it.
  EXPECT_EQ(AcornBannerView::Visible()[0], view);

  events.clear();
  view->Tap();
  Frames(2);
  // One tap makes the whole sequence: the click, then the ad's page opening and closing again.
  EXPECT_EQ(events, (std::vector<std::string>{"clicked", "opened", "closed"}));

  // Released: off the screen, and nothing more is raised, not even for a load in flight.
  events.clear();
  view->LoadAd(Request());
  // The load above has not been answered yet, and its answer must now be dropped. The tap after
  // the release has to be ignored as well.
  view->Destroy();
  view->Tap();
  Frames(30);
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(view->visible());
  EXPECT_TRUE(AcornBannerView::Visible().empty());
  // The trace ends with the release, so neither the tap nor the dropped load left a line of the
  // network after it.
  EXPECT_EQ(TracedEvents("Acorn").back(), "destroy");
}

// Only "top" and "bottom" make a banner collapsible; no value, or an unknown one such as "left",
// gives an ordinary banner. The view sits at the top in each case, so "bottom" works there too.
TEST_F(AcornBannerViewTest, ACollapsibleBannerStartsExpandedAndItsFirstTapCollapsesIt) {
  struct Case {
    std::string extra;
    bool collapsible;
  } cases[] = {{"top", true}, {"bottom", true}, {"", false}, {"left", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    // The fixture's list is shared by the passes of this loop, so the words of the previous case
    // have to go first.
    events.clear();
    auto view = AcornBannerView::Create("unit-c", AcornAdSize::Banner(), AcornAdPosition::Top);
    Record(*view);
    view->LoadAd(Request(c.extra));
    ASSERT_TRUE(FramesUntil([&] { return events.size() >= 3; })) << "loaded, impression, paid";
    EXPECT_TRUE(view->visible());
    EXPECT_EQ(view->expanded(), c.collapsible);
    EXPECT_EQ(view->collapsible(), c.collapsible ? c.extra : "");
    events.clear();
    view->Tap();
    Frames(2);
    EXPECT_FALSE(view->expanded());
    // One check serves both kinds: with "top" the tap only collapses the banner and the list stays
    // empty, with "left" it is a click and the list is filled.
    EXPECT_EQ(events.empty(), c.collapsible) << "the collapsing tap is no click";
    events.clear();
    view->Tap();
    Frames(2);
    // Only the first word is compared, because the opened and closed events of the click follow
    // it.
    EXPECT_EQ(events.front(), "clicked") << "a collapsed banner takes clicks";
    view->Destroy();
  }
}

// The rule is tied to the medium_rectangle format, so of two views at the same position only the
// square one fails. A latency of 0 keeps the wait short.
TEST_F(AcornBannerViewTest, AnUnfilledLoadFailsWithItsErrorAndTheViewStaysHidden) {
  std::string error;
  auto profile = sdk::AdProfile::Parse(
      R"({"default": {"latency": 0}, "rules": [{"format": "medium_rectangle", "fill": 0, "error": "NetworkError"}]})",
      "p", error);
  ASSERT_TRUE(profile) << error;
  sdk::AdExchange::Get().SetProfile(*profile);
  auto square = AcornBannerView::Create("unit-s", AcornAdSize::MediumRectangle(), AcornAdPosition::TopLeft);
  auto banner = AcornBannerView::Create("unit-b", AcornAdSize::Banner(), AcornAdPosition::TopLeft);
  Record(*square);
  square->LoadAd(Request());
  banner->LoadAd(Request());
  // Waits for both answers. The banner is not recorded, so its success is seen by its visibility
  // and the list holds only the square's failure.
  ASSERT_TRUE(FramesUntil([&] { return !events.empty() && banner->visible(); }));
  EXPECT_EQ(events, (std::vector<std::string>{"failed:NetworkError"}));
  EXPECT_FALSE(square->visible());
  EXPECT_EQ(square->format(), "medium_rectangle");
  EXPECT_EQ(banner->format(), "banner") << "the profile tells the two formats apart";

  // Before the SDK has started, a load fails too (and still never inside the call).
  sdk::AcornAds::Get().Reset();
  auto early = AcornBannerView::Create("unit-e", AcornAdSize::Banner(), AcornAdPosition::Top);
  events.clear();
  Record(*early);
  early->LoadAd(Request());
  EXPECT_TRUE(events.empty());
  // The failure is delivered through frames even though the SDK has not been started again.
  Frames(2);
  EXPECT_EQ(events, (std::vector<std::string>{"failed:InvalidRequest"}));
}

// Works on plain numbers, without loading an ad. A standard banner keeps 320 x 50 on both screens,
// a smart one takes the screen's width, and an adaptive one takes the given width or, with
// FullWidth, the screen's.
TEST_F(AcornBannerViewTest, SizesOnLandscapeAndPortraitScreens) {
  struct Case {
    const char* name;
    AcornAdSize size;
    float screenW, screenH;  // UI units
    int width, height;
  } cases[] = {
      {"standard", AcornAdSize::Banner(), 1280, 720, 320, 50},
      {"standard, portrait", AcornAdSize::Banner(), 332, 720, 320, 50},
      {"medium rectangle", AcornAdSize::MediumRectangle(), 1280, 720, 300, 250},
      {"smart", AcornAdSize::SmartBanner(), 1280, 720, 1280, 50},
      {"smart, short screen", AcornAdSize::SmartBanner(), 700, 360, 700, 32},
      {"adaptive, full width", AcornAdSize::GetLandscapeAnchoredAdaptiveBannerAdSizeWithWidth(AcornAdSize::FullWidth),
       1280, 720, 1280, 90},
      {"adaptive, portrait", AcornAdSize::GetLandscapeAnchoredAdaptiveBannerAdSizeWithWidth(AcornAdSize::FullWidth),
       332, 720, 332, 50},
      {"adaptive, given width", AcornAdSize::GetLandscapeAnchoredAdaptiveBannerAdSizeWithWidth(468), 1280, 720, 468,
       70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.size.WidthOn(c.screenW), c.width);
    // Height needs both screen measures: the smart banner is 50 high on 1280 x 720 but 32 on 700 x
    // 360.
    EXPECT_EQ(c.size.HeightOn(c.screenW, c.screenH), c.height);
  }
}

}  // namespace
