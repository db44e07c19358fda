#pragma once
// Fixture for the player's screens in the real gameplay scene: the window
// platform's input and UI (touches scripted at real times), RemoteValues with
// both network controllers, a settings document on loopback that routes the
// claim and unlock placements to the first network, test ads that fill at once
// (a rewarded one grants after `kAdSeconds`), and a settings
// file that outlives a restart of the engine.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>

#include "ads/AcornAdsController.h"
#include "app/GameCommands.h"
#include "game/GameManager.h"
#include "platform/engine/SceneData.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/input/TouchScript.h"
#include "platform/physics/Layers.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/sdk/AdProfile.h"
#include "platform/sdk/TestAdView.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"
#include "support/AnalyticsFixture.h"
#include "support/LoopbackServer.h"
#include "support/WindowPlatformFixture.h"

namespace testing_support {

class ScreensFixture : public WindowPlatformFixture<AnalyticsFixture> {
 protected:
  static constexpr double kAdSeconds = 0.6;   // a rewarded test ad grants after this
  static constexpr double kCloseAfter = 0.2;  // an interstitial's close button shows from then on

  engine::EngineConfig Config() override {
    engine::EngineConfig c;
    c.settingsPath = dir.File("settings.db");
    return c;
  }
  void SetUp() override {
    AnalyticsFixture::SetUp();
    AddWindowPlatform();
    ASSERT_GT(GameCommands::PrepareAssets(), 1);
    render::Screen::SetSize(1280, 720);
    UseFill(1);
    settings_.server.Get(".*", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(RoutingDocument(), "application/json");
    });
    UseSettingsUrl(settings_.Start());
  }
  // The screens' placements go to the first network, whose stand-in the tests script.
  static std::string RoutingDocument() {
    const char* doc = R"({"Rewarded":{"TryCarVideo_Rewarded":{"AdStatus":true,"AdType":"Acorn"},)"
                      R"("UnlockVehicle_Rewarded":{"AdStatus":true,"AdType":"Acorn"}}})";
    return nlohmann::json{{"RemoteJsonValues", doc}}.dump();
  }
  // Test ads fill with this rate (0: no ad is ever ready).
  static void UseFill(double fill) {
    std::string error;
    const std::string text = "{\"default\": {\"fill\": " + std::to_string(fill) +
                             ", \"latency\": 0, \"duration\": " + std::to_string(kAdSeconds) +
                             ", \"closeAfter\": " + std::to_string(kCloseAfter) + ", \"revenue\": 1}}";
    auto p = sdk::AdProfile::Parse(text, "profile.json", error);
    ASSERT_TRUE(p) << error;
    sdk::AdExchange::Get().SetProfile(*p);
  }

  // RemoteValues (fetched and applied) with the first network's units loaded,
  // then the gameplay scene at `mission`.
  void StartGame(int mission = 0) {
    CreateRemoteValues();
    ASSERT_TRUE(WaitForFetch());
    acorn->Acorn_Rewarded_Id = {"reward-0", "reward-1", "reward-2"};
    acorn->Acorn_Interstitial_Id = {"inter-0", "inter-1", "inter-2"};
    acorn->RequestAndLoadRewardedAd();
    ASSERT_TRUE(Until([&] { return acorn->rewardedAd != nullptr; })) << "a rewarded ad is ready";
    LoadMission(mission);
  }
  void LoadMission(int mission, const std::string& scene = "GamePlay Puppet") {
    E().prefs().SetInt("TempLevelNo", mission);
    E().LoadSceneAsync(scene);
    ASSERT_TRUE(Until([&] { return E().activeSceneName() == scene && GameManager::Instance; }));
    Frames(2);
  }
  // A new engine on the same settings file: the game started again.
  void Restart(int mission = 0) {
    NewEngine(false);
    StartGame(mission);
  }
  // A new engine, so fresh stand-in services; `clearStore` also deletes the stored settings.
  void NewEngine(bool clearStore) {
    engine_.reset();
    if (clearStore) std::filesystem::remove(dir.File("settings.db"));
    UseFill(1);
    UseSettingsUrl(settings_.url());
    engine_ = std::make_unique<engine::Engine>(Config());
    AddWindowPlatform();
  }

  bool Until(const std::function<bool()>& done, int frames = 1200) {
    for (int i = 0; i < frames && !done(); ++i) Frames(1);
    return done();
  }

  engine::Object* Find(const std::string& path) {
    engine::Object* o = E().activeScene().Find(path);
    EXPECT_NE(o, nullptr) << path;
    return o;
  }
  template <class T>
  T* Get(const std::string& path) {
    engine::Object* o = Find(path);
    return o ? o->GetComponent<T>() : nullptr;
  }
  engine::Vec2 Centre(const std::string& path) {
    auto* rt = Get<ui::RectTransform>(path);
    return rt ? rt->screenRect().center() : engine::Vec2{};
  }

  // Press and release at `p`, then a frame for the screen to react.
  void Tap(engine::Vec2 p) { WindowPlatformFixture::Tap(p, 3); }
  void Tap(const std::string& path) { Tap(Centre(path)); }
  // A finger press at `from`, moved sideways by `dx` pixels in `steps` frames, held there.
  void Drag(engine::Vec2 from, float dx, int steps = 6) {
    Touch(input::InputEventType::PointerDown, from);
    for (int i = 1; i <= steps; ++i)
      Touch(input::InputEventType::PointerMove, {from.x + dx * float(i) / float(steps), from.y}, i / 60.0);
    Frames(steps + 2);
  }
  void Release(engine::Vec2 at) {
    Touch(input::InputEventType::PointerUp, at);
    Frames(2);
  }

  // Plays a touch script (pixels of the screen) from real time `start` on.
  void PlayScript(const std::string& text, double start) {
    std::istringstream in(text);
    std::ostringstream shifted;
    shifted << std::fixed << std::setprecision(4);
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream f(line);
      double t = 0;
      std::string rest;
      if (!(f >> t)) continue;
      std::getline(f, rest);
      shifted << (start + t) << rest << "\n";
    }
    std::string error;
    input::TouchScript s;
    ASSERT_TRUE(s.LoadText(shifted.str(), "script", error)) << error;
    *script_ = std::move(s);
  }

  // The test ad on screen: left to grant its reward, closed early, or none came.
  enum class AdEnd { Granted, ClosedEarly };
  void FinishAd(AdEnd end) {
    ASSERT_TRUE(Until([] { return sdk::TestAdView::Current() != nullptr; }, 120)) << "a test ad shows";
    EXPECT_EQ(sdk::TestAdView::Current()->content().format, "rewarded");
    if (end == AdEnd::ClosedEarly) {
      // A rewarded test ad offers its close button only after the reward; the
      // player leaves it before (the phone's back gesture), half-way through.
      Frames(int(kAdSeconds * 60 / 2));
      ASSERT_TRUE(sdk::TestAdView::Current());
      EXPECT_FALSE(sdk::TestAdView::Current()->rewardGranted());
      sdk::TestAdView::Current()->Close();
    }
    ASSERT_TRUE(Until([] { return sdk::TestAdView::Current() == nullptr; }, 240));
    Frames(3);
  }

  LoopbackServer settings_;
};

}  // namespace testing_support
