// RemoteValues: creation, first frame, the three fetch outcomes against the
// settings server on loopback, and what each apply hands out.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"
#include "support/LoopbackServer.h"
#include "support/SettingsFixture.h"

namespace {

using testing_support::SettingsServer;

// A document that changes one placement, both networks' identifiers and the RAM thresholds.
const char* kServedDocument = R"({"Banner":{"GamePlay_Banner":{"AdType":"Acorn"}},
  "AdIds":{"AcornIds":{"AcornBannerId1":"ca-banner-1","AcornAppOpenId":"ca-open"},
           "OakIds":{"OakBannerId":"oak-banner","OakMRecId":"oak-mrec"}},
  "Other_Varibles":{"Min_Total_RAM":1024,"Available_RAM_Threshold":128}})";

// Adds launches that share one settings file to the base fixture, so a test can fetch in one
// launch and find the cached copy in the next.
class RemoteValuesTest : public testing_support::SettingsFixture {
 protected:
  engine::EngineConfig Config() override {
    engine::EngineConfig c;
    c.settingsPath = dir.File("settings.db");  // kept between launches of one test
    return c;
  }
  // Ends this launch and starts the next one on the same stored settings (and
  // fresh services: they end with the engine).
  void Relaunch() {
    // The old engine must be gone before the new one is built. Assigning make_unique directly
    // would build the second while the first still lives, with both on the same settings file.
    // Component pointers from the earlier launch are not to be used after this; the tests take a
    // new one from CreateRemoteValues.
    engine_.reset();
    engine_ = std::make_unique<engine::Engine>(Config());
  }
  // Each value differs from the served document's and from the defaults, so an assertion shows
  // which source won: for Min_Total_RAM, 1536 is the scene, 1024 the served document and 2048 the
  // default outcome.
  void SceneValues(RemoteValues& r) {
    r.CheckInternet = true;
    r.LoadRemoteValues.Other_Varibles.Min_Total_RAM = 1536;
    r.LoadRemoteValues.Other_Varibles.Available_RAM_Threshold = 200;
    r.LoadRemoteValues.Banner.GamePlay_Banner.AdType = "scene";
  }
};

// The published instance must stay the same through a second component and a scene change that
// happens while the fetch is under way.
TEST_F(RemoteValuesTest, CreationPublishesFetchesAndSurvivesSceneLoads) {
  engine::Engine::RegisterScene("NextScene", [](engine::Scene& s) { s.CreateObject("Stage"); });
  RemoteValues* rv = CreateRemoteValues();
  EXPECT_EQ(RemoteValues::Instance.get(), rv);
  // Creation alone completes no fetch; that takes frames, which WaitForFetch runs below.
  EXPECT_EQ(sdk::RemoteSettingsService::Get().completedFetches(), 0);

  // A second RemoteValues neither replaces the first nor is removed.
  E().BeginBuild();
  auto* second = Create("Second")->AddComponent<RemoteValues>();
  E().EndBuild();
  EXPECT_EQ(RemoteValues::Instance.get(), rv);

  // Requested before any frame has run, so the scene change and the fetch overlap. The new scene
  // has no RemoteValues of its own that could stand in for the first.
  E().LoadSceneAsync("NextScene");
  ASSERT_TRUE(WaitForFetch());
  EXPECT_EQ(E().activeSceneName(), "NextScene");
  EXPECT_EQ(RemoteValues::Instance.get(), rv) << "the published component lives on";
  // The unpublished component also outlives the scene it was built in.
  EXPECT_TRUE(second->alive());
}

// The blocks depend on their order: the first launch fills the cache in the settings file, the
// second reads it, and the third removes the file to be left with nothing.
TEST_F(RemoteValuesTest, ThreeOutcomesAgainstTheSettingsServer) {
  std::string doc = dir.Write("served.json", kServedDocument);
  {
    // Fetched: the document applies, and becomes the cache.
    SettingsServer server(doc);
    // Stops at once if the server did not start, instead of failing later with a puzzling origin.
    ASSERT_FALSE(server.url().empty());
    UseSettingsUrl(server.url());
    RemoteValues* rv = CreateRemoteValues([&](RemoteValues& r) { SceneValues(r); });
    ASSERT_TRUE(WaitForFetch());
    EXPECT_EQ(sdk::RemoteSettingsService::Get().origin(), sdk::ConfigOrigin::Fetched);
    EXPECT_TRUE(engine::Log::Contains("Downloading New Remote Values"));
    EXPECT_EQ(rv->LoadRemoteValues.Banner.GamePlay_Banner.AdType, "Acorn");
    // An empty tag also shows that the built-in document was not applied underneath, since it
    // would have put OAK here.
    EXPECT_EQ(rv->LoadRemoteValues.Banner.MainMenuScreen_Banner.AdType, "")
        << "the served document has no other banner";
    EXPECT_EQ(acorn->Acorn_Banner_Ids[0], "ca-banner-1");
    EXPECT_EQ(oak->MRecAdUnitId, "oak-mrec");
    EXPECT_EQ(gate->deviceMemNeeded, 1024);
    EXPECT_EQ(gate->No_Ads_Threshold, 128);
    EXPECT_TRUE(rv->CheckInternet) << "only the default outcome turns the internet switch off";
    // The cache keeps the served text itself; the next block relies on it.
    EXPECT_NE(sdk::RemoteSettingsService::ReadCache().find("ca-banner-1"), std::string::npos);
  }
  {
    // Cached: the server is gone; the copy of the last launch applies.
    Relaunch();
    // The server object ended with its block, and nothing is expected to listen on this port, so
    // the request fails and the cached copy has to be used.
    UseSettingsUrl("http://127.0.0.1:1/", 1);
    RemoteValues* rv = CreateRemoteValues([&](RemoteValues& r) { SceneValues(r); });
    ASSERT_TRUE(WaitForFetch());
    EXPECT_EQ(sdk::RemoteSettingsService::Get().origin(), sdk::ConfigOrigin::Cached);
    EXPECT_TRUE(engine::Log::Contains("Using Cached Remote Values"));
    EXPECT_FALSE(engine::Log::Contains("Using Default Remote Values"));
    EXPECT_EQ(rv->LoadRemoteValues.Banner.GamePlay_Banner.AdType, "Acorn");
    // The identifiers and thresholds are handed out again from the cache: the new launch starts
    // with new components that hold none of them.
    EXPECT_EQ(oak->BannerAdUnitId, "oak-banner");
    EXPECT_EQ(gate->deviceMemNeeded, 1024);
  }
  {
    // Default: no server and no cache: fallback values, then the built-in document.
    std::filesystem::remove(dir.File("settings.db"));
    Relaunch();
    UseSettingsUrl("http://127.0.0.1:1/", 1);
    RemoteValues* rv = CreateRemoteValues([&](RemoteValues& r) { SceneValues(r); });
    ASSERT_TRUE(WaitForFetch());
    EXPECT_EQ(sdk::RemoteSettingsService::Get().origin(), sdk::ConfigOrigin::Default);
    EXPECT_TRUE(engine::Log::Contains("Using Default Remote Values"));
    const RemoteValuesLoad& t = rv->LoadRemoteValues;
    // These four numbers are fallback values set before the built-in document is parsed. That
    // document has no keys for them, so they remain, and they replace the scene's 1536 and 200.
    EXPECT_EQ(t.AdBreak_Interstitial.AdBreakPanelTimer, 20);
    EXPECT_EQ(t.AdBreak_Interstitial.AdBreakAdTimer, 30);
    EXPECT_EQ(t.Other_Varibles.Min_Total_RAM, 2048);
    EXPECT_EQ(t.Other_Varibles.Available_RAM_Threshold, 300);
    EXPECT_EQ(gate->deviceMemNeeded, 2048);
    EXPECT_EQ(gate->No_Ads_Threshold, 300);
    // Two separate switches: the component's own one is turned off by the default outcome, while
    // the record's Check_Device_Internet is turned on by the built-in document.
    EXPECT_FALSE(rv->CheckInternet);
    EXPECT_TRUE(t.Other_Varibles.Check_Device_Internet);
    EXPECT_TRUE(t.Banner.GamePlay_Banner.AdStatus);
    EXPECT_EQ(t.Banner.GamePlay_Banner.AdType, "OAK");
    EXPECT_EQ(t.AppOpen.OnPause_AppOpen.AdType, "Acorn");
    // The placeholder identifiers of the built-in document: numbers appended to "000", so the
    // tenth is 00010 and not 0010.
    EXPECT_EQ(acorn->Acorn_Banner_Ids, (std::vector<std::string>{"0001", "0002", "0003"}));
    EXPECT_EQ(acorn->Acorn_Rewarded_Id, (std::vector<std::string>{"00010", "00011", "00012"}));
    EXPECT_EQ(acorn->Acorn_AppOpen_Id[0], "00013");
    EXPECT_EQ(oak->InterstitialAdUnitId, "00018");
  }
}

// Holds the response back to show that the log line belongs to the end of the request, not to its
// start, and that it comes before the apply.
TEST_F(RemoteValuesTest, FetchedSettingsIsLoggedWhenTheRequestCompletes) {
  std::mutex m;
  std::condition_variable cv;
  bool release = false;
  // Declared after the mutex, the condition and the flag, so it is destroyed before them; its
  // handler holds references to all three.
  testing_support::LoopbackServer http;
  http.server.Get("/", [&](const httplib::Request&, httplib::Response& res) {
    std::unique_lock lock(m);
    // Runs on the server's side while the test goes on with its frames. The predicate covers a
    // release that comes before the wait and wake-ups without one; the five seconds keep a failed
    // test from blocking for good.
    cv.wait_for(lock, std::chrono::seconds(5), [&] { return release; });
    // The response wraps the settings document as a string. The inner empty object is valid, so
    // the apply runs and changes no field of the record.
    res.set_content(R"({"RemoteJsonValues":"{}"})", "application/json");
  });
  UseSettingsUrl(http.Start(), 6);
  CreateRemoteValues();
  // The frames return although the request is still unanswered, so the fetch does not block them.
  Frames(5);
  EXPECT_FALSE(engine::Log::Contains("Fetched Settings")) << "the request is still open";
  {
    // The flag changes under the handler's mutex; otherwise the change could fall between its
    // check and its wait, and the notification would be lost.
    std::lock_guard lock(m);
    release = true;
  }
  cv.notify_all();
  ASSERT_TRUE(WaitForFetch());
  EXPECT_EQ(engine::Log::Count("Fetched Settings"), 1);
  const auto& lines = engine::Log::Lines();
  // Finds the first line that contains the text. Lines are kept in the order they were logged, so
  // comparing two positions compares their times.
  auto at = [&](const char* text) {
    return std::find_if(lines.begin(), lines.end(),
                        [&](const auto& l) { return l.text.find(text) != std::string::npos; });
  };
  EXPECT_LT(at("Fetched Settings"), at("Downloading New Remote Values"));
}

// Without a server the fetch can complete within the very first frame. The component's first-frame
// reset must still come first, or it would wipe what the apply has just set.
TEST_F(RemoteValuesTest, TheFirstFrameRunsBeforeTheApplyWithoutASettingsUrl) {
  // What the apply sets and the first frame resets: copies of the record tree's
  // scene values (the built-in document and the cached one lack these keys).
  auto sceneValues = [](RemoteValues& r) {
    // Set in the record, not on the component: the component's fields checked below get these
    // values only through the apply.
    r.LoadRemoteValues.Other_Varibles.CoreGameplayLoop = true;
    r.LoadRemoteValues.Other_Varibles.Menu_To_Gameplay = true;
    r.LoadRemoteValues.Interstitial_LoadingPanel.ShowPanel = false;
  };
  struct Row {
    const char* why;
    bool cached;
    sdk::ConfigOrigin origin;
  };
  const Row rows[] = {
      {"a first launch: the default outcome", false, sdk::ConfigOrigin::Default},
      {"a copy kept from an earlier launch: the cached outcome", true, sdk::ConfigOrigin::Cached},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    // Clears what the row before has stored, so the first-launch row really has no cache.
    std::filesystem::remove(dir.File("settings.db"));
    Relaunch();
    // The cached row needs an earlier launch that fetched something. Its document holds just an
    // empty Banner record, so it overrides none of the scene values under test.
    if (row.cached) {
      SettingsServer server(dir.Write("served.json", R"({"Banner":{}})"));
      UseSettingsUrl(server.url());
      CreateRemoteValues();
      ASSERT_TRUE(WaitForFetch());
      ASSERT_EQ(sdk::RemoteSettingsService::Get().origin(), sdk::ConfigOrigin::Fetched);
      Relaunch();
    }
    RemoteValues* rv = CreateRemoteValues(sceneValues);
    // A single frame must do both the first-frame work and the apply; the next line makes sure the
    // fetch is complete by then.
    Frames(1);
    ASSERT_EQ(sdk::RemoteSettingsService::Get().completedFetches(), 1);
    EXPECT_EQ(sdk::RemoteSettingsService::Get().origin(), row.origin);
    EXPECT_TRUE(rv->IsCoreGameplayLoop);
    EXPECT_TRUE(rv->Menu_To_Gameplay_Loop);
    EXPECT_FALSE(rv->ShowIntersititalPanel);
    Frames(2);
    EXPECT_TRUE(rv->IsCoreGameplayLoop) << "nothing resets the applied values later";
    // One line, although the cached row has gone through two launches: the count holds for the
    // current launch alone.
    EXPECT_EQ(engine::Log::Count("Fetched Settings"), 1);
  }
}

// A fetched document overwrites only the keys it has. The fallback 2048 belongs to the default
// outcome and must not slip in for a missing key.
TEST_F(RemoteValuesTest, FetchedDocumentWithoutMinTotalRamKeepsThePreviousValue) {
  SettingsServer server(dir.Write("served.json", R"({"Other_Varibles":{"Available_RAM_Threshold":250}})"));
  UseSettingsUrl(server.url());
  CreateRemoteValues([&](RemoteValues& r) { SceneValues(r); });
  ASSERT_TRUE(WaitForFetch());
  EXPECT_EQ(gate->deviceMemNeeded, 1536) << "the record's scene value, not 2048";
  EXPECT_EQ(gate->No_Ads_Threshold, 250);
}

// The panel wait is the panel time less 0.3 s: 2 gives 1.7 and 0.2 gives -0.1, with no lower limit
// at zero.
TEST_F(RemoteValuesTest, ApplyStartsTimersAndSetsThePanelWait) {
  struct Row {
    const char* why;
    const char* doc;
    float timeAfterShowAd;
  };
  const Row rows[] = {
      {"a 2 s panel asks for the ad 0.3 s before it closes",
       R"({"DelayAds_Work":{"DelayTimer":true,"AdsDelay_Timer":45},
           "Initial_GearUpTimerWork":{"InitialTimer":true,"InitialDelay_Timer":12},
           "Interstitial_LoadingPanel":{"ShowPanel":false,"Interstitial_AdTimer":2}})",
       1.7f},
      {"a 0.2 s panel gives a negative wait",
       R"({"DelayAds_Work":{"DelayTimer":true,"AdsDelay_Timer":45},
           "Initial_GearUpTimerWork":{"InitialTimer":true,"InitialDelay_Timer":12},
           "Interstitial_LoadingPanel":{"ShowPanel":false,"Interstitial_AdTimer":0.2}})",
       -0.1f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    Relaunch();
    SettingsServer server(dir.Write("served.json", row.doc));
    UseSettingsUrl(server.url());
    RemoteValues* rv = CreateRemoteValues([](RemoteValues& r) {
      // Starting values that make the effect visible: the apply has to turn ShowAdNow on, and must
      // leave the two accumulated times alone.
      r.ShowAdNow = false;
      r.currentTimeDelayAdTimer = 3;
      r.currentTimeInitialAdTimer = 4;
    });
    ASSERT_TRUE(WaitForFetch());
    EXPECT_TRUE(rv->ShowAdNow) << "the first interstitial after an apply is not held back";
    EXPECT_TRUE(rv->timerStartedDelayAdTimer);
    EXPECT_EQ(rv->timeToCompleteDelayAdTimer, 45);
    EXPECT_EQ(rv->currentTimeDelayAdTimer, 3) << "the accumulator is not reset";
    EXPECT_TRUE(rv->timerStartedInitialAdTimer);
    EXPECT_EQ(rv->timeToComplete_InitialAdTimer, 12);
    // Not reset either: the gear-up timer counts on from there during the frames of the fetch.
    EXPECT_GE(rv->currentTimeInitialAdTimer, 4);
    // The upper bound allows less than half a second of frames since the start at 4; together with
    // the lower one it rules out both a reset and a jump.
    EXPECT_LT(rv->currentTimeInitialAdTimer, 4.5f);
    EXPECT_FALSE(rv->ShowIntersititalPanel);
    // Compared with a tolerance, because the subtraction in floats does not give exactly 1.7 or
    // -0.1.
    EXPECT_FLOAT_EQ(rv->TimeAfterShowAd, row.timeAfterShowAd);
  }
}

// With TestAds on, the first network keeps the lists of the scene. The served document does carry
// identifiers for it, so the unchanged lists come from the switch and not from missing keys.
TEST_F(RemoteValuesTest, TestAdsLeavesTheFirstNetworksListsUntouched) {
  SettingsServer server(dir.Write("served.json", kServedDocument));
  UseSettingsUrl(server.url());
  CreateRemoteValues([&](RemoteValues& r) {
    r.TestAds = true;
    acorn->Acorn_Banner_Ids = {"test-banner", "", ""};
  });
  ASSERT_TRUE(WaitForFetch());
  EXPECT_EQ(acorn->Acorn_Banner_Ids, (std::vector<std::string>{"test-banner", "", ""}));
  // The document's "ca-open" is held back too: the switch covers the app-open list as well as the
  // banners.
  EXPECT_EQ(acorn->Acorn_AppOpen_Id, (std::vector<std::string>{""}));
  EXPECT_EQ(oak->BannerAdUnitId, "oak-banner") << "the second network's identifiers still come from the document";
}

// No settings server is given, so the default outcome supplies the identifiers. The list grows
// from one entry to three, the scene's entry is overwritten as well, and the log names the size it
// had before.
TEST_F(RemoteValuesTest, ShortSceneListsGrowToTakeTheIdentifiers) {
  CreateRemoteValues([&](RemoteValues&) { acorn->Acorn_Interstitial_Id = {"only-one"}; });
  ASSERT_TRUE(WaitForFetch());
  EXPECT_EQ(acorn->Acorn_Interstitial_Id, (std::vector<std::string>{"0007", "0008", "0009"}));
  EXPECT_TRUE(engine::Log::Contains("Acorn_Interstitial_Id has 1 entries"));
}

// The response is valid JSON, but the document inside it breaks off. The fetch therefore counts as
// Fetched, while the parse fails and the steps after it are skipped.
TEST_F(RemoteValuesTest, InvalidDocumentStopsTheApplyWithOneLogLine) {
  SettingsServer server(dir.Write("served.json", R"({"Other_Varibles":{"Min_Total_RAM":1)"));
  UseSettingsUrl(server.url());
  RemoteValues* rv = CreateRemoteValues([&](RemoteValues& r) {
    SceneValues(r);
    // A marker no source uses, so the check at the end shows whether the apply has written to the
    // gate at all.
    gate->deviceMemNeeded = 99;
  });
  ASSERT_TRUE(WaitForFetch());
  EXPECT_EQ(sdk::RemoteSettingsService::Get().origin(), sdk::ConfigOrigin::Fetched)
      << "the response itself was a valid object";
  EXPECT_EQ(engine::Log::Count("document was not applied"), 1);
  // The text holds a complete Min_Total_RAM of 1 before it breaks off, yet the record keeps its
  // scene value.
  EXPECT_EQ(rv->LoadRemoteValues.Other_Varibles.Min_Total_RAM, 1536);
  EXPECT_EQ(acorn->Acorn_Banner_Ids[0], "") << "identifiers are not copied";
  EXPECT_EQ(gate->deviceMemNeeded, 99) << "the RAM thresholds are not set";
}

// Unlike a broken document, a single wrong type costs only its own field: it is logged with its
// path, the threshold next to it is applied, and the gate gets the record's previous 1536.
TEST_F(RemoteValuesTest, WrongTypedValuesAreReportedAndTheApplyGoesOn) {
  SettingsServer server(
      dir.Write("served.json", R"({"Other_Varibles":{"Min_Total_RAM":"lots","Available_RAM_Threshold":64}})"));
  UseSettingsUrl(server.url());
  CreateRemoteValues([&](RemoteValues& r) { SceneValues(r); });
  ASSERT_TRUE(WaitForFetch());
  EXPECT_EQ(engine::Log::Count("Other_Varibles.Min_Total_RAM: expected number, got string"), 1);
  EXPECT_EQ(gate->deviceMemNeeded, 1536);
  EXPECT_EQ(gate->No_Ads_Threshold, 64);
}

// A stored 0 means not purchased and 1 purchased, whatever the scene says. The rows with 2 stand
// for another stored number, which leaves the scene's value in place, be it true or false.
TEST_F(RemoteValuesTest, StoredRemoveAdsAtTheFirstFrame) {
  struct Row {
    int stored;
    bool scene;
    bool expected;
  };
  const Row rows[] = {{0, true, false}, {1, false, true}, {2, true, true}, {2, false, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE("RemoveAds " + std::to_string(row.stored) + ", scene " + std::to_string(row.scene));
    Relaunch();
    // Written after Relaunch, which replaces the engine the preferences are reached through, and
    // before the first frame, which reads them.
    E().prefs().SetInt("RemoveAds", row.stored);
    RemoteValues* rv = CreateRemoteValues([&](RemoteValues& r) {
      r.AdsPurchased = row.scene;
      r.Direct_Interstitial_Call = true;
      r.ShowIntersititalPanel = false;
    });
    EXPECT_EQ(rv->AdsPurchased, row.scene) << "read at the first frame, not at creation";
    // One frame applies the stored value and also turns off Direct_Interstitial_Call, which the
    // scene had set to true.
    Frames(1);
    EXPECT_EQ(rv->AdsPurchased, row.expected);
    EXPECT_FALSE(rv->Direct_Interstitial_Call);
  }
}

// Each call leaves a log line with the method's name followed by its arguments, even before any
// frame has run.
TEST_F(RemoteValuesTest, PlacementCallsAreRecorded) {
  RemoteValues* rv = CreateRemoteValues();
  rv->Show_GamePlay_Banner_Ad();
  rv->GameOverHome_Interstitial_Ad();
  rv->DirectControlled_Interstitial_Ad("OpenCharacter");
  rv->LogLevelStart("Start_Level", 3);
  rv->LogLevelCompleteSuccessful("Level_Comp", 3, 50.0f);
  EXPECT_TRUE(engine::Log::Contains("RemoteValues.Show_GamePlay_Banner_Ad"));
  EXPECT_TRUE(engine::Log::Contains("RemoteValues.GameOverHome_Interstitial_Ad"));
  EXPECT_TRUE(engine::Log::Contains("RemoteValues.DirectControlled_Interstitial_Ad OpenCharacter"));
  EXPECT_TRUE(engine::Log::Contains("RemoteValues.LogLevelStart Start_Level 3"));
  // Checked only up to the level number, so the test does not depend on how the 50.0 is written.
  EXPECT_TRUE(engine::Log::Contains("RemoteValues.LogLevelCompleteSuccessful Level_Comp 3"));
}

}  // namespace
