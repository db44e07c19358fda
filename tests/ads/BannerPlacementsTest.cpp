// Banner and square-banner placements through RemoteValues, both network
// controllers, both stand-ins and the ad exchange: every size and position word
// on each network, the second network's banner falling back to the first while
// it has none loaded, a square banner that never falls back, "RemoveAds" as each
// network consults it, and the gates in front of every placement.
#include <gtest/gtest.h>

#include "ads/RemoteValues.h"
#include "platform/engine/Log.h"
#include "platform/sdk/AdProfile.h"
#include "platform/sdk/OakSdk.h"
#include "platform/sdk/SdkTrace.h"
#include "platform/ui/UISystem.h"
#include "support/AdsFixture.h"

namespace {

using sdk::AcornAdPosition;
using sdk::AcornAdSize;
using sdk::OakAdPosition;

class BannerPlacementsTest : public testing_support::AdsFixture {
 protected:
  BannerPlacementsTest() : AdsFixture(R"({"default": {"fill": 1, "latency": 0.05}})") {}
  // RemoteValues with both controllers, the settings applied and the RAM gate open;
  // with `oakReady` also the second network's banner and square banner loaded.
  void Start(bool oakReady = true, int removeAds = 0) {
    E().prefs().SetInt("RemoveAds", removeAds);
    rv = CreateRemoteValues();
    Frames(4);
    gate->deviceMemNeeded = 0;
    gate->No_Ads_Threshold = 0;
    if (oakReady) {
      ASSERT_TRUE(Until([&] { return oak->BannerLoaded && OakView("mrec") && OakView("mrec")->ad; }));
    }
  }
  const sdk::OakViewState* OakView(const std::string& format) {
    return sdk::OakSdk::Get().ViewState(format, format == "banner" ? oak->BannerAdUnitId : oak->MRecAdUnitId);
  }
  bool OakShown(const std::string& format) {
    const sdk::OakViewState* v = OakView(format);
    return v && v->shown;
  }
  remote::BannerPlacement& GamePlay() { return rv->LoadRemoteValues.Banner.GamePlay_Banner; }
  remote::SquareBannerPlacement& Loading() { return rv->LoadRemoteValues.SquareBanner.LoadingScreen_SquareBanner; }
  void Banner(const std::string& tag, const std::string& size, const std::string& position) {
    GamePlay() = {};
    GamePlay().AdStatus = true;
    GamePlay().AdType = tag;
    GamePlay().AdSize = size;
    GamePlay().BannerPosition = position;
    rv->Show_GamePlay_Banner_Ad();
  }
  void Square(const std::string& tag, const std::string& position) {
    Loading() = {};
    Loading().AdStatus = true;
    Loading().AdType = tag;
    Loading().SqaureBannerPosition = position;
    rv->Show_LoadingScreen_SquareBanner_Ad();
  }
  RemoteValues* rv = nullptr;
};

TEST_F(BannerPlacementsTest, EachSizeWordOnTheFirstNetwork) {
  Start(false);
  // In order: "Collapsible" first in the run, then after "Smart" it keeps the smart size.
  struct Case {
    const char* word;
    bool collapsible;
    AcornAdSize size;
  } cases[] = {
      {"Collapsible", true, AcornAdSize::Banner()},
      {"Banner", false, AcornAdSize::Banner()},
      {"Adaptive", false, AcornAdSize::GetLandscapeAnchoredAdaptiveBannerAdSizeWithWidth(AcornAdSize::FullWidth)},
      {"Smart", false, AcornAdSize::SmartBanner()},
      {"Collapsible", true, AcornAdSize::SmartBanner()},
      {"Adaptive", false, AcornAdSize::GetLandscapeAnchoredAdaptiveBannerAdSizeWithWidth(AcornAdSize::FullWidth)},
      {"Collapsible", true, AcornAdSize::GetLandscapeAnchoredAdaptiveBannerAdSizeWithWidth(AcornAdSize::FullWidth)},
      {"banner", false, AcornAdSize::Banner()},  // words are compared letter for letter
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    sdk::SdkTrace::Get().ClearLines();
    Banner("Acorn", c.word, "BottomCenter");
    EXPECT_EQ(rv->Collapsible_Banner, c.collapsible);
    EXPECT_EQ(rv->Banner_adSize, c.size);
    ASSERT_TRUE(acorn->bannerView);
    EXPECT_EQ(acorn->bannerView->size(), c.size);
    auto loads = Traced("Acorn", "load", "banner");
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].value("placement", ""), "GamePlay_Banner");
    if (c.collapsible) EXPECT_EQ(loads[0]["extras"], (nlohmann::json{{"collapsible", "bottom"}}));
    else EXPECT_FALSE(loads[0].contains("extras"));
  }
}

TEST_F(BannerPlacementsTest, EachPositionWordOnEachNetwork) {
  Start();
  struct Case {
    const char* word;
    AcornAdPosition acorn;  // banner and square banner
    OakAdPosition oakBanner, oakSquare;
  } cases[] = {
      {"TopCenter", AcornAdPosition::Top, OakAdPosition::TopCenter, OakAdPosition::TopCenter},
      {"BottomCenter", AcornAdPosition::Bottom, OakAdPosition::BottomCenter, OakAdPosition::BottomCenter},
      {"TopLeft", AcornAdPosition::TopLeft, OakAdPosition::TopLeft, OakAdPosition::TopLeft},
      {"TopRight", AcornAdPosition::TopRight, OakAdPosition::TopRight, OakAdPosition::TopRight},
      {"BottomLeft", AcornAdPosition::BottomLeft, OakAdPosition::BottomLeft, OakAdPosition::BottomLeft},
      {"BottomRight", AcornAdPosition::BottomRight, OakAdPosition::BottomRight, OakAdPosition::BottomRight},
      {"Center", AcornAdPosition::Center, OakAdPosition::Centered, OakAdPosition::Centered},
      {"CenterLeft", AcornAdPosition::TopLeft, OakAdPosition::CenterLeft, OakAdPosition::CenterLeft},
      {"CenterRight", AcornAdPosition::TopLeft, OakAdPosition::CenterRight, OakAdPosition::CenterRight},
      {"Middle", AcornAdPosition::TopLeft, OakAdPosition::TopCenter, OakAdPosition::TopLeft},  // the fallbacks differ
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    Banner("Acorn", "Banner", c.word);
    ASSERT_TRUE(acorn->bannerView);
    EXPECT_EQ(acorn->bannerView->position(), c.acorn);
    EXPECT_FALSE(OakShown("banner")) << "one banner at a time";

    Banner("OAK", "Banner", c.word);
    EXPECT_FALSE(acorn->bannerView) << "the first network's banner was released";
    ASSERT_TRUE(OakShown("banner"));
    EXPECT_EQ(OakView("banner")->position, c.oakBanner);

    Square("Acorn", c.word);
    ASSERT_TRUE(acorn->SquarebannerView);
    EXPECT_EQ(acorn->SquarebannerView->position(), c.acorn);
    EXPECT_FALSE(OakShown("mrec"));

    Square("OAK", c.word);
    EXPECT_FALSE(acorn->SquarebannerView);
    ASSERT_TRUE(OakShown("mrec"));
    EXPECT_EQ(OakView("mrec")->position, c.oakSquare);
  }
}

TEST_F(BannerPlacementsTest, ASecondNetworkBannerFallsBackToTheFirstWhileNoneIsLoaded) {
  Start(false);
  ASSERT_FALSE(oak->BannerLoaded);
  Banner("OAK", "Adaptive", "CenterLeft");
  ASSERT_TRUE(acorn->bannerView);
  EXPECT_EQ(acorn->bannerView->size(),
            AcornAdSize::GetLandscapeAnchoredAdaptiveBannerAdSizeWithWidth(AcornAdSize::FullWidth));
  EXPECT_EQ(acorn->bannerView->position(), AcornAdPosition::TopLeft);
  EXPECT_TRUE(engine::Log::Contains("Oak Banner Not Loaded Till Now. Showing Acorn Banner."));
  EXPECT_EQ(AdEvents(), (std::vector<std::string>{"Oak_Banner:GamePlay_Banner"}))
      << "the event still names the second network";

  // Once the second network has its banner, the same record shows it at centre left.
  ASSERT_TRUE(Until([&] { return oak->BannerLoaded; }));
  auto fallback = acorn->bannerView;
  Banner("OAK", "Adaptive", "CenterLeft");
  EXPECT_TRUE(fallback->destroyed());
  EXPECT_FALSE(acorn->bannerView);
  ASSERT_TRUE(OakShown("banner"));
  EXPECT_EQ(OakView("banner")->position, OakAdPosition::CenterLeft);

  // "TimerAd" and any other tag behave as "OAK".
  for (const char* tag : {"TimerAd", "Acorn ", ""}) {
    SCOPED_TRACE(tag);
    Banner(tag, "Banner", "BottomCenter");
    EXPECT_FALSE(acorn->bannerView);
    ASSERT_TRUE(OakShown("banner"));
    EXPECT_EQ(OakView("banner")->position, OakAdPosition::BottomCenter);
  }
  EXPECT_EQ(AdEvents().size(), 5u);
  EXPECT_EQ(AdEvents().back(), "Oak_Banner:GamePlay_Banner");
}

TEST_F(BannerPlacementsTest, ASquareBannerNeverFallsBack) {
  Start(false);
  ASSERT_FALSE(OakView("mrec")) << "the second network has not created its square banner yet";
  Square("OAK", "BottomRight");
  EXPECT_FALSE(acorn->SquarebannerView) << "no first-network square banner instead";
  EXPECT_TRUE(Traced("Acorn", "create", "medium_rectangle").empty());
  EXPECT_EQ(AdEvents(), (std::vector<std::string>{"Oak_MREC:LoadingScreen_SquareBanner"}));

  // Created and loaded later, it shows where it was last asked for only after the next request.
  ASSERT_TRUE(Until([&] { return OakView("mrec") && OakView("mrec")->ad; }));
  Square("OAK", "BottomRight");
  ASSERT_TRUE(OakShown("mrec"));
  EXPECT_EQ(OakView("mrec")->position, OakAdPosition::BottomRight);
  EXPECT_EQ(rv->Oak_SquareBanner_Position, OakMediationController::MRECBannerPosition::BottomRight);

  // Another tag: the top-left corner, and the converted position is left as it was.
  Square("TimerAd", "CenterRight");
  EXPECT_EQ(OakView("mrec")->position, OakAdPosition::TopLeft);
  EXPECT_EQ(rv->Oak_SquareBanner_Position, OakMediationController::MRECBannerPosition::BottomRight);
  EXPECT_FALSE(acorn->SquarebannerView);

  // The pause-menu placement reads and logs its own record.
  auto& pause = rv->LoadRemoteValues.SquareBanner.PausePanel_SquareBanner;
  pause.AdStatus = true;
  pause.AdType = "Acorn";
  pause.SqaureBannerPosition = "Center";
  rv->Show_PauseMenu_SquareBanner_Ad();
  ASSERT_TRUE(acorn->SquarebannerView);
  EXPECT_FALSE(OakShown("mrec"));
  EXPECT_EQ(AdEvents().back(), "Acorn_SquareBanner:PausePanel_SquareBanner");
  rv->Hide_All_SquareBanner_Ad();
  EXPECT_FALSE(acorn->SquarebannerView);
  EXPECT_FALSE(OakShown("mrec"));
}

TEST_F(BannerPlacementsTest, RemoveAdsAsEachNetworkConsultsIt) {
  // The first network's views consult RemoteValues.AdsPurchased, the second network's
  // show and hide consult the stored "RemoveAds" (and its start-up the stored value too).
  struct Case {
    const char* name;
    bool purchased;
    int storedNow;  // stored "RemoveAds" at the placement
    int storedAtStart;
    bool acornBanner, acornSquare, oakBanner, oakSquare;
  } cases[] = {
      {"ads on", false, 0, 0, true, true, true, true},
      {"purchased flag only", true, 0, 0, false, false, true, true},
      {"stored value only", false, 1, 0, true, true, false, false},
      {"both", true, 1, 0, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartAgain();
    Start(true, c.storedAtStart);
    rv->AdsPurchased = c.purchased;
    E().prefs().SetInt("RemoveAds", c.storedNow);
    const auto events = AdEvents().size();  // the analytics files outlive the restarts of this loop
    Banner("Acorn", "Banner", "TopCenter");
    Square("Acorn", "TopCenter");
    EXPECT_EQ(bool(acorn->bannerView), c.acornBanner);
    EXPECT_EQ(bool(acorn->SquarebannerView), c.acornSquare);
    Banner("OAK", "Banner", "TopCenter");
    Square("OAK", "TopCenter");
    EXPECT_EQ(OakShown("banner"), c.oakBanner);
    EXPECT_EQ(OakShown("mrec"), c.oakSquare);
    EXPECT_EQ(AdEvents().size() - events, 4u) << "every placement logs its event: the controllers decide";
  }

  // Removed from the start: RemoteValues reads the stored value into AdsPurchased and
  // the second network creates no banner, so the fallback finds the first one refusing too.
  StartAgain();
  Start(false, 1);
  Seconds(4);
  EXPECT_TRUE(rv->AdsPurchased);
  EXPECT_FALSE(OakView("banner"));
  Banner("OAK", "Banner", "BottomCenter");
  Square("OAK", "BottomCenter");
  Frames(2);
  EXPECT_FALSE(acorn->bannerView);
  EXPECT_TRUE(sdk::AcornBannerView::Visible().empty());
  EXPECT_TRUE(sdk::OakSdk::Get().VisibleBanners().empty());
  EXPECT_TRUE(engine::Log::Contains("Banner Not Shown. Because You have Purchased Banner Ads."));
}

TEST_F(BannerPlacementsTest, TheSwitchAndTheRamGateComeFirst) {
  Start();
  Banner("Acorn", "Banner", "BottomCenter");
  Square("OAK", "TopLeft");
  auto banner = acorn->bannerView;
  ASSERT_TRUE(banner && OakShown("mrec"));
  const auto events = AdEvents().size();

  gate->deviceMemNeeded = 1e9f;  // the gate refuses: nothing happens, what is up stays
  Banner("OAK", "Banner", "TopCenter");
  Square("Acorn", "Center");
  EXPECT_EQ(acorn->bannerView, banner);
  EXPECT_FALSE(banner->destroyed());
  EXPECT_TRUE(OakShown("mrec"));
  EXPECT_FALSE(acorn->SquarebannerView);

  gate->deviceMemNeeded = 0;
  GamePlay().AdStatus = false;  // switched off
  rv->Show_GamePlay_Banner_Ad();
  EXPECT_EQ(acorn->bannerView, banner);
  EXPECT_EQ(AdEvents().size(), events);

  // The ad break's banner is switched by AdBreakBanner alone and logs its own name.
  auto& b = rv->LoadRemoteValues.AdBreak_Interstitial;
  b.AdStatus = false;
  b.AdBreakBanner = true;
  b.AdBreakBannerType = "Acorn";
  b.BannerAdSize = "Smart";
  b.BannerPosition = "TopRight";
  b.AdBreakSquareBanner = true;
  b.AdBreakSqaureBannerType = "OAK";
  b.SquareBannerPosition = "BottomLeft";
  rv->Show_AdBreak_Banner_Ad();
  rv->Show_AdBreakPanel_SquareBanner_Ad();
  ASSERT_TRUE(acorn->bannerView);
  EXPECT_EQ(acorn->bannerView->size(), AcornAdSize::SmartBanner());
  EXPECT_EQ(acorn->bannerView->position(), AcornAdPosition::TopRight);
  EXPECT_EQ(OakView("mrec")->position, OakAdPosition::BottomLeft);
  auto all = AdEvents();
  EXPECT_EQ(std::vector<std::string>(all.end() - 2, all.end()),
            (std::vector<std::string>{"Acorn_Banner:AdBreak_Banner", "Oak_MREC:AdBreakPanel_SquareBanner"}));
  rv->Hide_All_Banner_Ad();
  EXPECT_FALSE(acorn->bannerView);
}

}  // namespace
