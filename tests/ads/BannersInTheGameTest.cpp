// Banners in the game's own scenes with the built-in settings document: the
// gameplay banner shown at a mission start, hidden by the restart, and the
// loading panel's square banner shown while the panel is up and hidden before
// the next scene loads; both drawn on screen by the stand-ins' banner view.
#include <gtest/gtest.h>

#include <chrono>

#include "ads/RemoteValues.h"
#include "app/GameCommands.h"
#include "game/GameManager.h"
#include "platform/engine/SceneData.h"
#include "platform/input/Input.h"
#include "platform/render/Screen.h"
#include "platform/sdk/OakSdk.h"
#include "platform/sdk/TestBannerView.h"
#include "support/SettingsFixture.h"

namespace {

constexpr const char* kGameplay = "GamePlay Puppet";

class BannersInTheGameTest : public testing_support::SettingsFixture {
 protected:
  void SetUp() override {
    SettingsFixture::SetUp();
    engine::SceneData::ClearCache();
    ASSERT_GT(GameCommands::PrepareAssets(), 1);
    SetDeviceMemory(4096, 1024);
  }
  bool Until(const std::function<bool()>& done, float seconds = 20) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(int(seconds));
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Frames(1);
    }
    return true;
  }
  // The trace lines of the second network's `format` with `event`, as "<event>@<placement>".
  static std::vector<std::string> Oak(const std::string& format) {
    std::vector<std::string> out;
    for (auto& l : sdk::SdkTrace::Get().Lines())
      if (l.value("network", "") == "OAK" && l.value("format", "") == format) {
        const std::string e = l.value("event", "");
        if (e == "show" || e == "hide") out.push_back(e + "@" + l.value("placement", ""));
      }
    return out;
  }
  static std::vector<sdk::OakBannerView> Visible(const std::string& format) {
    std::vector<sdk::OakBannerView> out;
    for (auto& v : sdk::OakSdk::Get().VisibleBanners())
      if (v.format == format) out.push_back(v);
    return out;
  }
};

TEST_F(BannersInTheGameTest, TheGameplayBannerAndTheLoadingPanelsSquareBanner) {
  E().LoadSceneAsync("Splash");
  ASSERT_TRUE(Until([&] { return E().activeSceneName() == kGameplay && !Visible("banner").empty(); }));
  // The built-in document: the second network's banner at the top-left corner.
  auto banner = Visible("banner");
  ASSERT_EQ(banner.size(), 1u);
  EXPECT_EQ(banner[0].position, sdk::OakAdPosition::TopLeft);
  Frames(1);
  auto rect = sdk::TestBannerView::ScreenRect("OAK banner " + banner[0].unit);
  ASSERT_TRUE(rect) << "drawn on screen";
  EXPECT_NEAR(rect->x, 0, 0.6f);
  EXPECT_NEAR(rect->y + rect->height, float(render::Screen::height()), 0.6f);
  EXPECT_TRUE(Visible("mrec").empty());

  // The restart button: the banner goes, the loading panel's square banner comes.
  engine::Ref<GameManager> before = GameManager::Instance;
  GameManager::Instance->ResetScene();
  Frames(1);
  EXPECT_TRUE(Visible("banner").empty());
  auto square = Visible("mrec");
  ASSERT_EQ(square.size(), 1u);
  EXPECT_EQ(square[0].position, sdk::OakAdPosition::TopLeft);
  EXPECT_TRUE(sdk::TestBannerView::ScreenRect("OAK mrec " + square[0].unit));

  // It is hidden before the scene loads; the new mission start shows the banner again.
  ASSERT_TRUE(Until([&] { return !before && GameManager::Instance && !Visible("banner").empty(); }));
  EXPECT_TRUE(Visible("mrec").empty());
  EXPECT_EQ(Oak("mrec"),
            (std::vector<std::string>{"hide@LoadingScreen_SquareBanner", "show@LoadingScreen_SquareBanner", "hide@"}));
  const auto shows = Oak("banner");
  ASSERT_GE(shows.size(), 4u);
  EXPECT_EQ(shows.back(), "show@GamePlay_Banner");
}

}  // namespace
