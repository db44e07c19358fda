// The device gates: the RAM gate and its read-out, the connectivity gate and the
// no-internet panel that freezes game time.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ads/DeviceRamCheck.h"
#include "ads/NetCheckPanel.h"
#include "ads/NetCheckerUser.h"
#include "ads/RamManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/ui/Text.h"
#include "support/SettingsFixture.h"

namespace {

// Drives the gate components inside a running engine and then reads their public fields, the texts
// or the time scale. The RAM cases set host figures and thresholds and call the check directly,
// while the text cases only let time pass. The connectivity cases share a Build step that must
// finish fetching settings before any switch is set, then script the checker's status and the
// device's reachability and look at the panel. Closing the panel takes both a connected status and
// a reachable device.
class DeviceGatesTest : public testing_support::SettingsFixture {};

TEST_F(DeviceGatesTest, RamGateTable) {
  // Both figures must reach their limit and both comparisons are inclusive: 300 MB free against
  // 300 passes and 2048 total against 2048 passes, but 2047 refuses despite 1000 MB free.
  struct Row {
    const char* why;
    double totalMB, availMB;
    float needed, threshold;
    bool ok;
  };
  const Row rows[] = {
      {"enough total memory, too little free", 3000, 250, 2048, 300, false},
      {"free memory exactly at the threshold", 3000, 300, 2048, 300, true},
      {"total memory exactly at the threshold", 2048, 1000, 2048, 300, true},
      {"too little total memory", 2047, 1000, 2048, 300, false},
      {"thresholds of 0 allow any device", 0, 0, 0, 0, true},
  };
  // One gate serves all rows, so Ram_Ok has to be worked out anew each time: it goes false, true,
  // true, false, true.
  auto* g = Create("Gate")->AddComponent<DeviceRamCheck>();
  EXPECT_EQ(DeviceRamCheck::Instance.get(), g);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    SetDeviceMemory(row.totalMB, row.availMB);
    g->deviceMemNeeded = row.needed;
    g->No_Ads_Threshold = row.threshold;
    g->Native_RAM_Check();
    // Exact comparison is fine here, since these whole numbers fit a float and scaling by a power
    // of two loses nothing.
    EXPECT_EQ(g->totalMemoryMB, float(row.totalMB)) << "bytes times 2^-20";
    EXPECT_EQ(g->availableMemoryMB, float(row.availMB));
    EXPECT_EQ(g->Ram_Ok, row.ok);
  }
}

TEST_F(DeviceGatesTest, RamGateKeepsStoredFiguresWhenTheHostCannotReportAndRefusesNaN) {
  // The memory source becomes a file that cannot be read, so both checks below have no host
  // figures to work with.
  host::HostActivity::Current().GetSystemService<host::ActivityManager>("activity")->SetSource(dir.File("missing"));
  auto* g = Create("Gate")->AddComponent<DeviceRamCheck>();
  g->deviceMemNeeded = 2048;
  g->No_Ads_Threshold = 300;
  // These figures pass both limits (4000 against 2048, 1000 against 300), so Ram_Ok can only come
  // out true if the failed read leaves them alone instead of zeroing them.
  g->totalMemoryMB = 4000;
  g->availableMemoryMB = 1000;
  g->Native_RAM_Check();
  g->Native_RAM_Check();
  EXPECT_TRUE(g->Ram_Ok) << "the stored figures decide";
  EXPECT_EQ(g->totalMemoryMB, 4000);
  EXPECT_EQ(engine::Log::Count("host memory figures: cannot read"), 1) << "logged once";

  // A comparison with NaN is false, so the gate has to allow on "free >= threshold" being true;
  // refusing on "free < threshold" would let NaN through.
  g->availableMemoryMB = std::numeric_limits<float>::quiet_NaN();
  g->Native_RAM_Check();
  EXPECT_FALSE(g->Ram_Ok);
  // The free figure is made good again so that the threshold is the only reason left to refuse.
  g->availableMemoryMB = 1000;
  g->No_Ads_Threshold = std::numeric_limits<float>::quiet_NaN();
  g->RamCheck();
  EXPECT_FALSE(g->Ram_Ok) << "a NaN threshold refuses too";
}

TEST_F(DeviceGatesTest, RamManagerWritesTheFourTextsAfterTenSeconds) {
  // The half megabyte shows that a fraction is kept in the text, while whole figures print without
  // a decimal point.
  SetDeviceMemory(3000, 512.5);
  auto* g = Create("Gate")->AddComponent<DeviceRamCheck>();
  g->deviceMemNeeded = 2048;
  g->No_Ads_Threshold = 300;
  engine::Object* ui = Create("RamTexts");
  auto* total = Create("Total", ui)->AddComponent<ui::Text>();
  auto* avail = Create("Avail", ui)->AddComponent<ui::Text>();
  auto* needed = Create("Needed", ui)->AddComponent<ui::Text>();
  auto* threshold = Create("Threshold", ui)->AddComponent<ui::Text>();
  auto* m = ui->AddComponent<RamManager>();
  m->TotalRAM = total;
  m->AvailableRAM = avail;
  m->RAMNeeded = needed;
  m->RAMThreshold = threshold;
  // The two waits straddle the ten-second mark, at 9.9 s and about 10.1 s, leaving a little room
  // for the frame step.
  Seconds(9.9f);
  EXPECT_EQ(total->text, "");
  Seconds(0.2f);
  EXPECT_EQ(total->text, "Total RAM: 3000 MB");
  EXPECT_EQ(avail->text, "Available RAM: 512.5 MB");
  EXPECT_EQ(needed->text, "RAM Needed: 2048 MB");
  EXPECT_EQ(threshold->text, "Min RAM For Ads: 300 MB");
  // Four digits stand before the point, so three remain after it and 1234.56789 rounds to
  // 1234.568.
  EXPECT_EQ(RamManager::FormatMegabytes(1234.56789f), "1234.568") << "seven significant digits";
}

TEST_F(DeviceGatesTest, RamManagerWithoutAGateSetsNothing) {
  auto* t = Create("Total")->AddComponent<ui::Text>();
  t->text = "scene";
  // No DeviceRamCheck exists in this test, so the text set by the scene must survive the
  // ten-second mark.
  auto* m = Create("RamTexts")->AddComponent<RamManager>();
  m->TotalRAM = t;
  Seconds(10.5f);
  EXPECT_EQ(t->text, "scene");
}

// The connectivity gate beside RemoteValues, with the checker's status scripted.
class ConnectivityGateTest : public testing_support::SettingsFixture {
 protected:
  // The order matters: the fetch switches CheckInternet off, so a value assigned before it
  // finished would be lost. The gate gets its panel before EndBuild, and tests script a status
  // only after Build returns, once the checker's first answer is in.
  void Build(bool checkInternet, bool documentSwitch) {
    rv = CreateRemoteValues();
    ASSERT_TRUE(WaitForFetch());  // the default outcome: CheckInternet goes false here
    rv->CheckInternet = checkInternet;
    rv->LoadRemoteValues.Other_Varibles.Check_Device_Internet = documentSwitch;
    E().BeginBuild();
    panel = Create("NoInternet");
    panel->AddComponent<NetCheckPanel>();
    panel->SetActive(false);
    gate = Create("NetCheck")->AddComponent<NetCheckerUser>();
    gate->NoInternet = panel;
    E().EndBuild();
    Frames(1);  // the checker's first answer (no probe URL: connected)
  }
  // All three point at objects of the current engine; after that engine is replaced they are stale
  // until Build sets them again.
  RemoteValues* rv = nullptr;
  engine::Object* panel = nullptr;
  NetCheckerUser* gate = nullptr;
};

TEST_F(ConnectivityGateTest, PanelFollowsTheConnectionWhileBothSwitchesAreOn) {
  // The log line has its own column because it does not simply follow the panel: an unreachable
  // device with a connected checker raises the panel silently.
  struct Row {
    const char* why;
    bool checkInternet;
    sdk::NetStatus status;
    host::NetworkReachability device;
    bool panelShown, internetAccess, logged;
  };
  using S = sdk::NetStatus;
  using R = host::NetworkReachability;
  const Row rows[] = {
      {"connected over Wi-Fi", true, S::InternetAvailable, R::ReachableViaLocalAreaNetwork, false, true, false},
      {"connected over carrier data", true, S::InternetAvailable, R::ReachableViaCarrierDataNetwork, false, true,
       false},
      {"checker connected, device unreachable: panel without the line", true, S::InternetAvailable, R::NotReachable,
       true, false, false},
      {"no DNS connection", true, S::NoDnsConnection, R::ReachableViaLocalAreaNetwork, true, false, true},
      {"a walled garden is no connection", true, S::WalledGarden, R::ReachableViaLocalAreaNetwork, true, false, true},
      {"still pending", true, S::PendingCheck, R::ReachableViaLocalAreaNetwork, true, false, true},
      {"CheckInternet off: nothing changes", false, S::NoDnsConnection, R::NotReachable, false, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    // Each row gets a fresh engine, so no panel state or frozen time carries over. The reset comes
    // first because a plain assignment would construct the new engine while the old one was still
    // alive.
    engine_.reset();
    engine_ = std::make_unique<engine::Engine>(Config());
    Build(row.checkInternet, true);
    // Cleared after Build, whose first connected answer may have set it, so a true below comes
    // from this row's status.
    gate->InternetAccess = false;
    host::DeviceNetwork::SetOverride(row.device);
    sdk::ReachabilityChecker::Get().SetStatus(row.status);
    // Counted as a difference, so lines logged by earlier rows do not matter.
    int before = engine::Log::Count("No internet");
    Frames(3);
    EXPECT_EQ(panel->activeSelf(), row.panelShown);
    EXPECT_EQ(gate->InternetAccess, row.internetAccess);
    EXPECT_EQ(engine::Log::Count("No internet") - before, row.logged ? 3 : 0) << "one line per frame";
    EXPECT_EQ(engine::Time::timeScale(), row.panelShown ? 0.0f : 1.0f);
  }
}

TEST_F(ConnectivityGateTest, PanelFreezesAndReleasesGameTime) {
  Build(true, true);
  sdk::ReachabilityChecker::Get().SetStatus(sdk::NetStatus::NoDnsConnection);
  Frames(1);
  ASSERT_TRUE(panel->activeSelf());
  // Taken once the panel is up. With a time scale of 0 game time must match exactly, while real
  // time gets a 0.1 s margin for frame steps.
  double game = E().gameTime(), real = E().realTime();
  Seconds(1);
  EXPECT_EQ(E().gameTime(), game) << "game time stands still behind the panel";
  EXPECT_GT(E().realTime(), real + 0.9);

  host::DeviceNetwork::SetOverride(host::NetworkReachability::ReachableViaLocalAreaNetwork);
  sdk::ReachabilityChecker::Get().SetStatus(sdk::NetStatus::InternetAvailable);
  Frames(1);
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
  Seconds(0.5f);
  EXPECT_GT(E().gameTime(), game + 0.4);
}

TEST_F(ConnectivityGateTest, DocumentSwitchOffKeepsTheLastPanelState) {
  Build(true, true);
  sdk::ReachabilityChecker::Get().SetStatus(sdk::NetStatus::WalledGarden);
  Frames(1);
  ASSERT_TRUE(panel->activeSelf());
  // Switched off before the connection returns, so the good status arrives when the gate may no
  // longer close the panel.
  rv->LoadRemoteValues.Other_Varibles.Check_Device_Internet = false;
  host::DeviceNetwork::SetOverride(host::NetworkReachability::ReachableViaLocalAreaNetwork);
  sdk::ReachabilityChecker::Get().SetStatus(sdk::NetStatus::InternetAvailable);
  Frames(2);
  EXPECT_TRUE(panel->activeSelf()) << "an open panel stays open";
  EXPECT_TRUE(gate->InternetAccess) << "the status notice still updates InternetAccess";
  EXPECT_EQ(engine::Time::timeScale(), 0.0f);
}

// The gate keeps its engine's checker between frames; it must still follow
// every change of that checker's status, and a check asked for from another
// engine's code reads that engine's checker.
TEST_F(ConnectivityGateTest, PanelFollowsTheCheckerOfTheEngineThatAsks) {
  Build(true, true);
  host::DeviceNetwork::SetOverride(host::NetworkReachability::ReachableViaLocalAreaNetwork);
  using S = sdk::NetStatus;
  // The other status is read only when fromOtherEngine is set; in the remaining steps it has no
  // effect.
  struct Step {
    const char* why;
    bool fromOtherEngine;
    S own, other;
    bool panelShown;
  };
  const Step steps[] = {
      {"own checker: no connection", false, S::NoDnsConnection, S::InternetAvailable, true},
      {"own checker: connected again", false, S::InternetAvailable, S::InternetAvailable, false},
      {"asked from another engine without a connection", true, S::InternetAvailable, S::NoDnsConnection, true},
      {"own checker again, once the other engine is gone", false, S::InternetAvailable, S::NoDnsConnection, false},
      {"own checker: a walled garden", false, S::WalledGarden, S::InternetAvailable, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.why);
    sdk::ReachabilityChecker::Get().SetStatus(step.own);
    if (step.fromOtherEngine) {
      // While this second engine lives, Get() answers with its checker, so the bad status leaves
      // the first engine's checker connected. The direct call must raise the panel from that other
      // status, and leaving the block ends the engine so the next step closes the panel again.
      engine::Engine other{Config()};
      sdk::ReachabilityChecker::Get().SetStatus(step.other);
      gate->CheckAutoNetStatus();
    } else {
      Frames(1);
    }
    EXPECT_EQ(panel->activeSelf(), step.panelShown);
  }
}

TEST_F(ConnectivityGateTest, SecondGateDestroysTheFirstAndLeavesTheSlotEmpty) {
  Build(true, true);
  ASSERT_EQ(NetCheckerUser::Instance.get(), gate);
  // A Ref turns false once its component is destroyed, whereas the raw gate pointer could not be
  // tested after that.
  engine::Ref<NetCheckerUser> first = gate;
  Create("Another")->AddComponent<NetCheckerUser>();
  Frames(1);
  EXPECT_FALSE(first);
  // The second gate does not take over the slot, so code reading Instance after a duplicate must
  // cope with finding it empty.
  EXPECT_FALSE(NetCheckerUser::Instance);
}

}  // namespace
