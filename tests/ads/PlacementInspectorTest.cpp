// The placement inspector: what it lists comes from the record tree, the gates,
// the pacing timers and the placements' decision record of the running game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/PlacementDecisions.h"
#include "ads/PlacementInspector.h"
#include "ads/RemoteValues.h"
#include "support/SettingsFixture.h"

namespace {

class PlacementInspectorTest : public testing_support::SettingsFixture {
 protected:
  // The row of `placement` ("Section.Key"), or empty.
  static std::vector<std::string> Row(const std::string& placement) {
    for (const auto& line : PlacementInspector::Table())
      if (line.size() == 4 && line[0] == placement) return line;
    return {};
  }
  static bool Has(const std::string& text) {
    for (const std::string& line : PlacementInspector::Report())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
};

TEST_F(PlacementInspectorTest, ItListsTheGatesTheTimersAndEachPlacementsLastDecision) {
  SetDeviceMemory(4096, 1000);
  RemoteValues* rv = CreateRemoteValues([](RemoteValues& r) {
    auto& l = r.LoadRemoteValues;
    l.Interstitial.GameOverHome_Interstitial = {true, "Acorn"};
    l.Interstitial.PauseHome_Interstitial = {false, "OAK"};
    l.AppOpen.MoreGames_AppOpen = {true, "Acorn"};
    l.Initial_GearUpTimerWork = {true, 30};
    l.Other_Varibles.Min_Total_RAM = 2048;
    l.Other_Varibles.Available_RAM_Threshold = 300;
  });
  ASSERT_TRUE(WaitForFetch());
  // The fetch applied the built-in document over the scene's values: the test's own values again.
  auto& l = rv->LoadRemoteValues;
  l.Interstitial.GameOverHome_Interstitial = {true, "Acorn"};
  l.Interstitial.PauseHome_Interstitial = {false, "OAK"};
  l.Initial_GearUpTimerWork = {true, 30};
  rv->timerStartedInitialAdTimer = true;
  rv->timeToComplete_InitialAdTimer = 30;
  Seconds(2);

  EXPECT_TRUE(Has("Settings in force: default")) << PlacementInspector::Report().front();
  EXPECT_TRUE(Has("RAM gate: open   device 4096 MB total, 1000 MB free   needs 2048 MB total, 300 MB free"));
  EXPECT_TRUE(Has("Gear-up timer: 2.0 of 30.0 s"));
  EXPECT_EQ(Row("AppOpen.OnPause_AppOpen"),
            (std::vector<std::string>{"AppOpen.OnPause_AppOpen", "on", "Acorn", "not asked yet"}));
  EXPECT_TRUE(Row("Interstitial.PauseHome_Interstitial").empty())
      << "a placement switched off and never asked is left out";

  rv->GameOverHome_Interstitial_Ad();
  rv->PauseHome_Interstitial_Ad();
  // The placements asked come first, the latest at the top, above the many the built-in document switches on.
  const auto table = PlacementInspector::Table();
  std::vector<std::string> first;
  for (const auto& line : table)
    if (line.size() == 4 && first.size() < 3) first.push_back(line[0]);
  EXPECT_EQ(first, (std::vector<std::string>{"PLACEMENT", "Interstitial.PauseHome_Interstitial",
                                             "Interstitial.GameOverHome_Interstitial"}));
  EXPECT_TRUE(Has("more switched on, not asked yet"));
  const std::vector<std::string> won = Row("Interstitial.GameOverHome_Interstitial");
  ASSERT_EQ(won.size(), 4u);
  EXPECT_EQ(won[3].rfind("gear-up timer", 0), 0u) << won[3];
  const std::vector<std::string> pause = Row("Interstitial.PauseHome_Interstitial");
  ASSERT_EQ(pause.size(), 4u);
  EXPECT_EQ(pause[1], "off");
  EXPECT_EQ(pause[3].rfind("switch off", 0), 0u) << pause[3];
  // The same record the simulator prints.
  EXPECT_EQ(PlacementDecisions::Get().Last("GameOverHome_Interstitial")->outcome, AdOutcome::GearUpTimer);

  SetDeviceMemory(1024, 1000);
  gate->Native_RAM_Check();
  EXPECT_TRUE(Has("RAM gate: CLOSED   device 1024 MB total"));
}

TEST_F(PlacementInspectorTest, TheKeyOpensAndClosesIt) {
  CreateRemoteValues();
  EXPECT_EQ(PlacementInspector::Current(), nullptr);
  PlacementInspector::Toggle();
  ASSERT_NE(PlacementInspector::Current(), nullptr);
  Frames(2);
  PlacementInspector::Toggle();
  EXPECT_EQ(PlacementInspector::Current(), nullptr);
}

}  // namespace
