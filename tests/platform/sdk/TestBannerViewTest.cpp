// The banners on screen: where each position and size puts its strip or block
// on landscape and portrait windows, that only the banner takes touches, and
// that a tap collapses an expanded collapsible banner.
#include <gtest/gtest.h>

#include "AdSdkFixture.h"
#include "platform/input/Input.h"
#include "platform/sdk/AcornBannerView.h"
#include "platform/sdk/OakSdk.h"
#include "platform/sdk/TestBannerView.h"

namespace {

using sdk::AcornAdPosition;
using sdk::AcornAdSize;
using sdk::AcornBannerView;
using sdk::TestBannerView;

// Places banners of two ad networks on windows of known size and compares the pixel rectangles
// reported by TestBannerView with computed ones, then taps at chosen points to see who receives
// them. Rectangles are looked up by a text key naming the network and the view, and a missing one
// means the view is not on screen. Layout and click events are given frames to arrive before they
// are checked. Coordinates start at the bottom left, so a top banner ends at the window's height.
class TestBannerViewTest : public testing_support::AdSdkFixture {
 protected:
  void SetUp() override {
    AdSdkFixture::SetUp();
    InitializeSdk(true);
  }
  // Waits for both the view's own visible state and its rectangle, since callers measure or tap it
  // straight away. An empty collapsible adds no extra to the request, which leaves an ordinary
  // banner.
  std::shared_ptr<AcornBannerView> Up(AcornAdSize size, AcornAdPosition position, const std::string& collapsible = "") {
    auto view = AcornBannerView::Create("unit-" + std::to_string(int(position)), size, position);
    auto b = sdk::AcornAdRequest::Builder();
    if (!collapsible.empty()) b.AddExtra("collapsible", collapsible);
    view->LoadAd(b.Build());
    EXPECT_TRUE(FramesUntil([&] { return view->visible() && TestBannerView::ScreenRect(Key(*view)); }));
    return view;
  }
  static std::string Key(const AcornBannerView& v) { return "Acorn view " + std::to_string(v.id()); }
  // A view that is not on screen gives a default rectangle, so the comparison fails on numbers
  // instead of reading an empty optional.
  static ui::Rect RectOf(const AcornBannerView& v) { return TestBannerView::ScreenRect(Key(v)).value_or(ui::Rect{}); }
};

TEST_F(TestBannerViewTest, EachPositionAndSizeLandsWhereItSays) {
  // Expected values are points times the scale, which is the window's short side divided by 720.
  // For "scaled", 1080 / 720 = 1.5 turns 320 x 50 into 480 x 75, and centring gives x = (1920 -
  // 480) / 2 = 720. For "portrait", 540 / 720 = 0.75 gives 240 x 37.5 at x = (540 - 240) / 2 =
  // 150. At the top, y is the window height less the banner height.
  struct Case {
    const char* name;
    int screenW, screenH;
    AcornAdSize size;
    AcornAdPosition position;
    ui::Rect expected;  // pixels, origin bottom-left
  } cases[] = {
      // 1280 x 720: one point is one pixel.
      {"bottom centre", 1280, 720, AcornAdSize::Banner(), AcornAdPosition::Bottom, {480, 0, 320, 50}},
      {"top centre", 1280, 720, AcornAdSize::Banner(), AcornAdPosition::Top, {480, 670, 320, 50}},
      {"top left", 1280, 720, AcornAdSize::Banner(), AcornAdPosition::TopLeft, {0, 670, 320, 50}},
      {"top right", 1280, 720, AcornAdSize::Banner(), AcornAdPosition::TopRight, {960, 670, 320, 50}},
      {"bottom left", 1280, 720, AcornAdSize::Banner(), AcornAdPosition::BottomLeft, {0, 0, 320, 50}},
      {"bottom right", 1280, 720, AcornAdSize::Banner(), AcornAdPosition::BottomRight, {960, 0, 320, 50}},
      {"centre", 1280, 720, AcornAdSize::Banner(), AcornAdPosition::Center, {480, 335, 320, 50}},
      {"square banner", 1280, 720, AcornAdSize::MediumRectangle(), AcornAdPosition::TopLeft, {0, 470, 300, 250}},
      {"smart", 1280, 720, AcornAdSize::SmartBanner(), AcornAdPosition::Bottom, {0, 0, 1280, 50}},
      {"adaptive",
       1280,
       720,
       AcornAdSize::GetLandscapeAnchoredAdaptiveBannerAdSizeWithWidth(AcornAdSize::FullWidth),
       AcornAdPosition::Bottom,
       {0, 0, 1280, 90}},
      // A larger window scales everything: 1920 x 1080 is 1.5 pixels a point.
      {"scaled", 1920, 1080, AcornAdSize::Banner(), AcornAdPosition::Bottom, {720, 0, 480, 75}},
      {"scaled square", 1920, 1080, AcornAdSize::MediumRectangle(), AcornAdPosition::Center, {735, 352.5f, 450, 375}},
      // Portrait goes by the short side, not by the height: 540 x 1170 is 0.75 pixels a point (720 points
      // across), so a banner keeps its share of the width instead of spanning it.
      {"portrait", 540, 1170, AcornAdSize::Banner(), AcornAdPosition::Top, {150, 1170 - 37.5f, 240, 37.5f}},
      {"portrait square",
       540,
       1170,
       AcornAdSize::MediumRectangle(),
       AcornAdPosition::Center,
       {157.5f, 491.25f, 225, 187.5f}},
      {"portrait adaptive",
       540,
       1170,
       AcornAdSize::GetLandscapeAnchoredAdaptiveBannerAdSizeWithWidth(AcornAdSize::FullWidth),
       AcornAdPosition::Top,
       {0, 1170 - 67.5f, 540, 67.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The window is sized before the view is created, so the banner is first laid out at this
    // row's scale.
    render::Screen::SetSize(c.screenW, c.screenH);
    auto view = Up(c.size, c.position);
    const ui::Rect r = RectOf(*view);
    // A tolerance of 0.6 accepts an edge rounded to a whole pixel, such as 352.5 to 353, but not
    // one that is a full pixel off.
    EXPECT_NEAR(r.x, c.expected.x, 0.6f);
    EXPECT_NEAR(r.y, c.expected.y, 0.6f);
    EXPECT_NEAR(r.width, c.expected.width, 0.6f);
    EXPECT_NEAR(r.height, c.expected.height, 0.6f);
    view->Destroy();
    Frames(2);
    // The shared pointer still holds the view object after Destroy, so its id can still form the
    // key.
    EXPECT_FALSE(TestBannerView::ScreenRect(Key(*view))) << "a released view leaves the screen";
  }
}

TEST_F(TestBannerViewTest, OnlyTheBannerTakesTouchesAndATapIsAClick) {
  auto view = Up(AcornAdSize::Banner(), AcornAdPosition::Bottom);
  int clicks = 0;
  view->OnAdClicked = [&] { ++clicks; };
  Tap({640, 360});  // the middle of the screen: the game's
  EXPECT_FALSE(input::Input::pointerConsumedByUI());
  Tap({640, 25});  // the banner
  EXPECT_TRUE(input::Input::pointerConsumedByUI());
  Frames(2);
  EXPECT_EQ(clicks, 1);
  // The banner covers x from 480 to 800, so this misses by ten pixels at a height where it would
  // otherwise hit.
  Tap({470, 25});  // just beside it
  EXPECT_FALSE(input::Input::pointerConsumedByUI());
  Frames(2);
  EXPECT_EQ(clicks, 1);
}

TEST_F(TestBannerViewTest, ACollapsibleBannerIsDrawnExpandedUntilItsTap) {
  auto view = Up(AcornAdSize::Banner(), AcornAdPosition::Top, "top");
  int clicks = 0;
  view->OnAdClicked = [&] { ++clicks; };
  ui::Rect r = RectOf(*view);
  EXPECT_NEAR(r.height, 250, 0.6f) << "expanded";
  EXPECT_NEAR(r.y + r.height, 720, 0.6f) << "hanging from the top edge";
  // The expanded banner covers y from 470 to 720 and the collapsed one 670 to 720. A tap at 600
  // therefore lands on the first but not on the second, and repeating it later shows that the
  // touch area shrank along with the drawing. This first tap only collapses the banner and counts
  // no click.
  Tap({640, 600});
  Frames(2);
  r = RectOf(*view);
  EXPECT_NEAR(r.height, 50, 0.6f) << "collapsed to its size";
  EXPECT_NEAR(r.y, 670, 0.6f);
  EXPECT_EQ(clicks, 0);
  Tap({640, 600});  // where the expanded banner was: the game's now
  EXPECT_FALSE(input::Input::pointerConsumedByUI());
  Tap({640, 700});
  Frames(2);
  EXPECT_EQ(clicks, 1);
}

TEST_F(TestBannerViewTest, TheSecondNetworksShownBannersAreDrawnAndTakeTheirTaps) {
  sdk::OakSdk& oak = sdk::OakSdk::Get();
  oak.SetSdkKey("test-key");
  oak.InitializeSdk();
  Frames(1);
  oak.CreateBanner("oak-b", sdk::OakAdPosition::CenterRight);
  oak.CreateMRec("oak-m", sdk::OakAdPosition::BottomLeft);
  // Both ads are loaded before the check below, so a missing rectangle means the view is hidden,
  // not that it is still loading.
  ASSERT_TRUE(FramesUntil([&] { return oak.ViewState("banner", "oak-b")->ad && oak.ViewState("mrec", "oak-m")->ad; }));
  Frames(2);
  EXPECT_FALSE(TestBannerView::ScreenRect("OAK banner oak-b")) << "created hidden";
  oak.ShowBanner("oak-b");
  oak.ShowMRec("oak-m");
  Frames(2);
  auto banner = TestBannerView::ScreenRect("OAK banner oak-b");
  auto square = TestBannerView::ScreenRect("OAK mrec oak-m");
  ASSERT_TRUE(banner && square);
  // Centre right on 1280 x 720 gives x = 1280 - 320 = 960 and y = (720 - 50) / 2 = 335.
  EXPECT_NEAR(banner->x, 960, 0.6f);
  EXPECT_NEAR(banner->y, 335, 0.6f);
  EXPECT_NEAR(square->x, 0, 0.6f);
  EXPECT_NEAR(square->y, 0, 0.6f);
  EXPECT_NEAR(square->width, 300, 0.6f);

  // An adaptive banner at a centred edge spans the window.
  oak.UpdateBannerPosition("oak-b", sdk::OakAdPosition::TopCenter);
  oak.SetBannerExtraParameter("oak-b", "adaptive_banner", "true");
  Frames(2);
  // The rectangle fetched earlier is a copy and does not follow the view, so it is looked up again
  // after the change.
  banner = TestBannerView::ScreenRect("OAK banner oak-b");
  ASSERT_TRUE(banner);
  EXPECT_NEAR(banner->width, 1280, 0.6f);
  EXPECT_NEAR(banner->y + banner->height, 720, 0.6f);

  // Creating, loading and showing may have left entries of their own; clearing them lets the list
  // below hold just what the tap causes, a single click.
  sdk::SdkTrace::Get().ClearLines();
  Tap({640, 700});
  Frames(2);
  EXPECT_EQ(TracedEvents("OAK"), (std::vector<std::string>{"clicked"}));
  // Hiding is per view: the square one must stay on screen when the banner goes.
  oak.HideBanner("oak-b");
  Frames(2);
  EXPECT_FALSE(TestBannerView::ScreenRect("OAK banner oak-b"));
  EXPECT_TRUE(TestBannerView::ScreenRect("OAK mrec oak-m"));
}

}  // namespace
