// The rewarded placements of RemoteValues with both controllers and stand-ins:
// which network each record's tag reaches, the ad event each logs, the switch
// and the RAM gate, the direct variants, and the test-coins component.
#include <gtest/gtest.h>

#include "ads/AcornAdsController.h"
#include "ads/CurrencyManager.h"
#include "ads/DeviceRamCheck.h"
#include "ads/OakMediationController.h"
#include "ads/RemoteValues.h"
#include "platform/engine/Object.h"
#include "platform/sdk/AdProfile.h"
#include "platform/sdk/SdkTrace.h"
#include "platform/sdk/TestAdView.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "support/AdsFixture.h"

namespace {

using Placement = void (RemoteValues::*)(std::function<void()>);

// One row ties a placement method to the settings record that steers it and to the name it logs,
// which lets a single loop drive them all.
struct Named {
  Placement op;
  // Returns a reference into the live settings, so a test's change to the record is what the next
  // request reads.
  remote::PlainPlacement& (*record)(remote::Rewarded&);
  const char* name;  // the record key, logged as the placement name
};

// Pasting one name three ways keeps method, record and logged text in step: Revive gives
// Revive_Rewarded_Ad, Revive_Rewarded and "Revive_Rewarded". A name lacking either member does not
// compile.
#define RG_ROW(Name)                                                                                        \
  {                                                                                                         \
    &RemoteValues::Name##_Rewarded_Ad,                                                                      \
        [](remote::Rewarded& r) -> remote::PlainPlacement& { return r.Name##_Rewarded; }, #Name "_Rewarded" \
  }
// Only methods taking just the reward callback fit this table. The direct variants also take a
// caller's name, so they have tests of their own.
const Named kPlacements[] = {
    RG_ROW(ModeSelection3x),       RG_ROW(DailyReward2x),
    RG_ROW(ShopPanelFreeCoins),    RG_ROW(UnlockMission),
    RG_ROW(FuelGameplay),          RG_ROW(TimeGameplay),
    RG_ROW(HealthGameplay),        RG_ROW(FreeCoinsVehicleSelection),
    RG_ROW(TryCarVideo),           RG_ROW(UnlockTrialCar),
    RG_ROW(SkipMissionGameFailed), RG_ROW(MissionComplete2xReward),
    RG_ROW(SkipMissionGamePlay),   RG_ROW(Revive),
    RG_ROW(UnlockVehicle),
};
#undef RG_ROW

class RewardedPlacementsTest : public testing_support::AdsFixture {
 protected:
  RewardedPlacementsTest()
      : AdsFixture(R"({"default": {"fill": 1, "latency": 0, "duration": 0.2, "closeAfter": 0.1}})") {}
  // Lowers both thresholds to zero before time runs, so that a refusal in a test comes from what
  // that test changes afterwards.
  RemoteValues& Ready() {
    RemoteValues* rv = CreateRemoteValues();
    gate->deviceMemNeeded = 0;
    gate->No_Ads_Threshold = 0;
    Seconds(2.5f);
    return *rv;
  }
  // The network whose rewarded show the last request reached: the placement named itself in the trace.
  static std::string AskedNetwork(const std::string& placement) {
    std::string network;
    for (auto& l : sdk::SdkTrace::Get().Lines())
      if (l.value("placement", "") == placement && l.value("format", "") == "rewarded" &&
          (l.value("event", "") == "show" || l.value("event", "") == "is_ready"))
        if (network.empty()) network = l.value("network", "");
    return network;
  }
  static void Set(remote::PlainPlacement& record, bool on, const char* tag) {
    record.AdStatus = on;
    record.AdType = tag;
  }
  void UntilNoAd() {
    // The frame cap turns an ad that never closes into a failed expectation instead of a hang. The
    // time after the loop runs even if no ad was up.
    for (int i = 0; i < 600 && sdk::TestAdView::Current(); ++i) Frames(1);
    Seconds(1.2f);
  }
};

// Walks each table row through all four tags, 15 x 4 = 60 requests on one RemoteValues, so every
// pass must start with no ad left from the pass before.
TEST_F(RewardedPlacementsTest, EachPlacementReachesTheNetworkOfItsTagAndLogsItsEvent) {
  struct Tag {
    const char* tag;
    const char* network;  // whose show is asked
    const char* format;   // the ad event's format
  } tags[] = {
      {"Acorn", "Acorn", "Acorn_Rewarded"},
      {"OAK", "OAK", "Oak_Rewarded"},
      {"TimerAd", "OAK", "Oak_Rewarded"},  // every other tag goes to the second network
      {"Elsewhere", "OAK", "Oak_Rewarded"},
  };
  RemoteValues& rv = Ready();
  for (const Named& p : kPlacements) {
    for (const Tag& t : tags) {
      SCOPED_TRACE(std::string(p.name) + " " + t.tag);
      remote::PlainPlacement& record = p.record(rv.LoadRemoteValues.Rewarded);
      record.AdStatus = true;
      record.AdType = t.tag;
      const std::size_t before = AdEvents().size();
      // Lines of the previous tag carry the same placement name and would be found first by
      // AskedNetwork.
      sdk::SdkTrace::Get().ClearLines();
      int granted = 0;
      (rv.*p.op)([&] { ++granted; });
      EXPECT_EQ(AskedNetwork(p.name), t.network);
      EXPECT_EQ(AdEvents(before), std::vector<std::string>{std::string(t.format) + ":" + p.name});
      UntilNoAd();
      // Checked once the ad has gone; exactly one grant also rules out a callback that runs twice.
      EXPECT_EQ(granted, 1);
    }
  }
}

TEST_F(RewardedPlacementsTest, ASwitchedOffRecordOrAClosedRamGateDoesNothingAtAll) {
  struct Case {
    const char* name;
    bool on;
    // Zero leaves the gate open, so the first case tests the switch alone; the huge need in the
    // second closes the gate while the switches are on.
    float memNeeded;
  } cases[] = {{"switch off", false, 0}, {"RAM gate closed", true, 1e9f}};
  RemoteValues& rv = Ready();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Set(rv.LoadRemoteValues.Rewarded.TryCarVideo_Rewarded, c.on, "OAK");
    Set(rv.LoadRemoteValues.Rewarded.DirectControlled_Rewarded, c.on, "OAK");
    gate->deviceMemNeeded = c.memNeeded;
    const std::size_t before = AdEvents().size();
    sdk::SdkTrace::Get().ClearLines();
    int granted = 0;
    rv.TryCarVideo_Rewarded_Ad([&] { ++granted; });
    rv.DirectControlled_Rewarded_Ad([&] { ++granted; }, "Shop");
    rv.Show_Direct_Rewarded_Video([&] { ++granted; }, "Hint");  // no record: only the gate decides
    Seconds(1);
    // With the switches off, the two record-driven calls grant nothing and the hint grants one.
    // With the gate closed all three are refused, so the count stays 0.
    EXPECT_EQ(granted, c.memNeeded == 0 ? 1 : 0);
    const std::vector<std::string> hint{"Oak_Rewarded:Hint_Direct_Oak_Rewarded"};
    EXPECT_EQ(AdEvents(before), c.memNeeded == 0 ? hint : std::vector<std::string>{});
    // The callbacks hold a reference to this pass's counter, so the hint's ad has to finish before
    // the counter goes out of scope.
    UntilNoAd();
  }
}

TEST_F(RewardedPlacementsTest, TheDirectVariantsBuildTheirNamesAndTheVideoHintAlwaysUsesTheSecondNetwork) {
  RemoteValues& rv = Ready();
  struct Case {
    const char* tag;
    std::vector<std::string> events;
  } cases[] = {
      {"Acorn", {"Acorn_Rewarded:Shop_Acorn_DC_Rewarded", "Oak_Rewarded:Hint_Direct_Oak_Rewarded"}},
      {"OAK", {"Oak_Rewarded:Shop_Oak_DC_Rewarded", "Oak_Rewarded:Hint_Direct_Oak_Rewarded"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    Set(rv.LoadRemoteValues.Rewarded.DirectControlled_Rewarded, true, c.tag);
    const std::size_t before = AdEvents().size();
    sdk::SdkTrace::Get().ClearLines();
    int granted = 0;
    rv.DirectControlled_Rewarded_Ad([&] { ++granted; }, "Shop");
    // The tag is a plain character pointer; wrapping one side in std::string compares the text,
    // not the addresses. For "Acorn" the name asked is Shop_Acorn_DC_Rewarded.
    EXPECT_EQ(AskedNetwork(std::string("Shop_") + (c.tag == std::string("Acorn") ? "Acorn" : "Oak") + "_DC_Rewarded"),
              c.tag == std::string("Acorn") ? "Acorn" : "OAK");
    UntilNoAd();
    rv.Show_Direct_Rewarded_Video([&] { ++granted; }, "Hint");
    // The trace still holds the first request's lines, but its placement name differs, so no
    // second clearing is needed.
    EXPECT_EQ(AskedNetwork("Hint_Direct_Oak_Rewarded"), "OAK");
    UntilNoAd();
    EXPECT_EQ(AdEvents(before), c.events);
    EXPECT_EQ(granted, 2);
  }
}

TEST_F(RewardedPlacementsTest, TwoTestRewardsRaiseTheStoredTotalByTwentyAndASecondManagerGoesAway) {
  // Stored before the component exists, so the first frame has a total to show: the text must read
  // 5 before any reward.
  E().prefs().SetInt("TotalEarning", 5);
  Ready();
  E().BeginBuild();
  engine::Object* o = Create("Currency");
  auto* text = Create("Coins", o)->AddComponent<ui::Text>();
  auto* coins = o->AddComponent<CurrencyManager>();
  // The text and both controllers are assigned before the build ends and a frame runs, as the
  // label is expected to be filled after that one frame.
  coins->CurrencyText = text;
  coins->OAKManager = oak;
  coins->AcornManager = acorn;
  E().EndBuild();
  Frames(1);
  EXPECT_EQ(CurrencyManager::Instance.get(), coins);
  EXPECT_EQ(text->text, "5");

  const std::size_t before = AdEvents().size();
  coins->TestRewardedCallOAK();
  // The first ad must be gone before the other network is asked, or the two rewards would overlap.
  UntilNoAd();
  coins->TestRewardedCallAcorn();
  UntilNoAd();
  // 5 stored plus 20 from the two rewards gives 25, and the label has to follow the stored value.
  EXPECT_EQ(E().prefs().GetInt("TotalEarning"), 25);
  EXPECT_EQ(text->text, "25");
  EXPECT_TRUE(AdEvents(before).empty()) << "the test component logs no ad event";

  // The object is expected to be destroyed during the next frame. The Ref then reads as null,
  // where a raw pointer would dangle.
  engine::Ref<engine::Object> second(Create("Currency 2"));
  second->AddComponent<CurrencyManager>();
  Frames(1);
  EXPECT_EQ(CurrencyManager::Instance.get(), coins);
  EXPECT_FALSE(second.get()) << "the second manager's whole object is removed";
}

}  // namespace
