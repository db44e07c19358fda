// The application leaving the foreground and coming back: a touch script's
// background and foreground lines reach both the engine's pause notice and the
// ad SDK's application-state notice, once per change.
#include <gtest/gtest.h>

#include "AdSdkFixture.h"
#include "platform/input/TouchScript.h"

namespace {

using sdk::AcornAppState;

class PauseRecorder : public engine::Component {
 public:
  std::vector<bool> notices;
  void OnApplicationPause(bool paused) override { notices.push_back(paused); }
};

class AppStateTest : public testing_support::AdSdkFixture {};

TEST_F(AppStateTest, ScriptedBackgroundAndForegroundReachThePauseNoticeAndTheSdk) {
  auto* recorder = Create("Game")->AddComponent<PauseRecorder>();
  std::vector<AcornAppState> states;
  InitializeSdk();
  sdk::AcornAds::Get().AddAppStateChangedHandler([&](AcornAppState s) { states.push_back(s); });
  std::string error;
  ASSERT_TRUE(
      touches.LoadText("0.1 background\n0.2 background  # minimised after losing focus\n0.3 down 5 5\n"
                       "0.5 foreground\n0.6 foreground\n",
                       "app.txt", error))
      << error;
  EXPECT_EQ(touches.events()[0].event.type, input::InputEventType::Background);
  Seconds(0.35f);
  EXPECT_EQ(recorder->notices, (std::vector<bool>{true}));
  EXPECT_TRUE(E().applicationPaused());
  EXPECT_EQ(states, (std::vector<AcornAppState>{AcornAppState::Background}));
  Seconds(0.5f);
  EXPECT_EQ(recorder->notices, (std::vector<bool>{true, false}));
  EXPECT_EQ(states, (std::vector<AcornAppState>{AcornAppState::Background, AcornAppState::Foreground}));
  const auto traced = sdk::SdkTrace::Get().Find("app_state", sdk::AcornAds::kNetwork);
  ASSERT_EQ(traced.size(), 2u);
  EXPECT_EQ(traced[0]["state"], "Background");
  EXPECT_EQ(traced[1]["state"], "Foreground");
  EXPECT_STREQ(sdk::AcornAppStateName(AcornAppState::Foreground), "Foreground");
}

TEST_F(AppStateTest, ARemovedHandlerHearsNothingMore) {
  int heard = 0;
  const int id = sdk::AcornAds::Get().AddAppStateChangedHandler([&](AcornAppState) { ++heard; });
  E().SetApplicationPaused(true);
  sdk::AcornAds::Get().RemoveAppStateChangedHandler(id);
  E().SetApplicationPaused(false);
  EXPECT_EQ(heard, 1);
}

TEST(TouchScriptAppStateTest, AnUpWithoutPositionIgnoresApplicationStateLines) {
  input::TouchScript s;
  std::string error;
  ASSERT_TRUE(s.LoadText("0.1 down 10 20\n0.2 background\n0.3 foreground\n0.4 up\n", "t.txt", error)) << error;
  ASSERT_EQ(s.events().size(), 4u);
  EXPECT_EQ(s.events()[3].event.position, (engine::Vec2{10, 20}));
}

}  // namespace
