// The device gates in the game's own scenes: the RAM gate and its read-out
// beside RemoteValues from the splash on, the connectivity gate and its
// no-internet panel in the gameplay scene, with the real reachability checker
// probing a loopback server; and the game executable against a settings server
// that never answers.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "ads/DeviceRamCheck.h"
#include "ads/NetCheckerUser.h"
#include "ads/RemoteValues.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/ui/Text.h"
#include "support/GameScenesFixture.h"
#include "support/LoopbackServer.h"
#include "support/StallingServer.h"

namespace {

constexpr const char* kGameplayScene = "GamePlay Puppet";

// A settings reply whose document turns the per-frame connection check on.
const char* kCheckingDocument = R"({"RemoteJsonValues":"{\"Other_Varibles\":{\"Check_Device_Internet\":true}}"})";

class GatesInTheGameTest : public testing_support::GameScenesFixture {
 protected:
  // Plays from the splash until the gameplay scene is up, the fetch has been
  // applied and `probes` probes have answered (bounded), then two frames more.
  bool PlayIntoGameplay(int probes) {
    E().LoadSceneAsync("Splash");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    auto& checker = sdk::ReachabilityChecker::Get();
    while (E().activeSceneName() != kGameplayScene || checker.probes() < probes ||
           sdk::RemoteSettingsService::Get().completedFetches() < 1) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Frames(1);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    Frames(2);
    return true;
  }
  engine::Object* Panel() { return E().activeScene().Find("NoInternetCanvas/NoInternet"); }
};

TEST_F(GatesInTheGameTest, TheRamGateLivesBesideRemoteValuesAndIsDecidedByTheApply) {
  SetDeviceMemory(4096, 1024);
  ASSERT_TRUE(PlayIntoGameplay(0));
  DeviceRamCheck* ram = DeviceRamCheck::Instance.get();
  ASSERT_NE(ram, nullptr) << "the splash scene carries the RAM gate";
  ASSERT_NE(RemoteValues::Instance.get(), nullptr);
  EXPECT_EQ(ram->object().parent(), &RemoteValues::Instance->object()) << "it survives with RemoteValues";
  // The default outcome's thresholds, measured against the device report above.
  EXPECT_EQ(ram->deviceMemNeeded, 2048);
  EXPECT_EQ(ram->No_Ads_Threshold, 300);
  EXPECT_EQ(ram->totalMemoryMB, 4096);
  EXPECT_TRUE(ram->Ram_Ok);

  // Low free memory: the read-out's own check, 10 s after the splash, refuses ads and shows the figures.
  SetDeviceMemory(4096, 200);
  Seconds(10);
  EXPECT_FALSE(ram->Ram_Ok);
  engine::Object* readOut = RemoteValues::Instance->object().Find("RamManager");
  ASSERT_NE(readOut, nullptr);
  EXPECT_EQ(readOut->Find("AvailableRAM")->GetComponent<ui::Text>()->text, "Available RAM: 200 MB");
  EXPECT_EQ(readOut->Find("RAMNeeded")->GetComponent<ui::Text>()->text, "RAM Needed: 2048 MB");
}

TEST_F(GatesInTheGameTest, AFailingProbeShowsTheNoInternetPanelAndStopsGameTime) {
  struct Row {
    const char* why;
    int probeStatus;  // 0: nothing listens
    bool panel;
  };
  const Row rows[] = {
      {"the probe's server refuses the connection", 0, true},
      {"the probe's server answers 500 (a walled garden)", 500, true},
      {"the probe gets its expected 204", 204, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    engine_.reset();
    engine_ = std::make_unique<engine::Engine>(Config());
    host::DeviceNetwork::SetOverride(host::NetworkReachability::ReachableViaLocalAreaNetwork);

    testing_support::LoopbackServer settings, probe;
    settings.server.Get(".*", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(kCheckingDocument, "application/json");
    });
    probe.server.Get(".*", [&](const httplib::Request&, httplib::Response& res) { res.status = row.probeStatus; });
    UseSettingsUrl(settings.Start());
    std::string probeUrl = row.probeStatus == 0 ? "http://127.0.0.1:1/" : probe.Start();
    sdk::ReachabilityChecker::Get().Configure({probeUrl, 204, "", 60, 2});

    ASSERT_TRUE(PlayIntoGameplay(1));
    ASSERT_NE(NetCheckerUser::Instance.get(), nullptr) << "the gameplay scene carries the connectivity gate";
    ASSERT_NE(Panel(), nullptr);
    EXPECT_EQ(Panel()->activeSelf(), row.panel);
    EXPECT_EQ(engine::Time::timeScale(), row.panel ? 0.0f : 1.0f);
    EXPECT_EQ(NetCheckerUser::Instance->InternetAccess, !row.panel);
    double game = E().gameTime();
    Frames(10);
    if (row.panel) EXPECT_EQ(E().gameTime(), game) << "the game stands still behind the panel";
    else EXPECT_GT(E().gameTime(), game);
  }
}

// Runs the game executable with `flags` (stopped after 60 s, exit code 124); its
// exit code, with its output in `out`.
int RunGame(const std::string& flags, std::string& out) {
  std::string cmd = "timeout 60 " + std::string(RG_GAME_EXE) + " " + flags + " 2>&1";
  std::FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  return WEXITSTATUS(::pclose(p));
}

TEST_F(GatesInTheGameTest, TheGameExitsWithoutWaitingForAStalledFetch) {
  // The server holds the request far longer than the run; the fetch time-out is longer still.
  testing_support::StallingServer stalling(20);
  std::string url = stalling.Start();
  std::string settings =
      dir.Write("settings.json", R"({"remoteSettingsUrl":")" + url + R"(","fetchTimeoutSeconds":60})");
  std::string out;
  int code =
      RunGame("--headless --frames 300 --data-dir " + dir.File("data") + " --remote-settings-file " + settings, out);
  EXPECT_FALSE(stalling.answered()) << "the game left before the server answered";
  EXPECT_EQ(code, 0) << out;
  EXPECT_NE(out.find("ran 300 frames"), std::string::npos) << out;
  EXPECT_EQ(out.find("Fetched Settings"), std::string::npos) << "the fetch never completed";
}

TEST_F(GatesInTheGameTest, TheGameShowsTheNoInternetPanelWhenItsProbeFails) {
  testing_support::LoopbackServer settings, probe;
  settings.server.Get(".*", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(kCheckingDocument, "application/json");
  });
  probe.server.Get(".*", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
  const std::string data = " --data-dir " + dir.File("data");

  // A launch with the settings server keeps its document (a run may end before
  // the fetch lands, so it is tried a few times).
  const std::string settingsUrl = settings.Start();
  bool kept = false;
  for (int attempt = 0; attempt < 3 && !kept; ++attempt) {
    std::string out;
    ASSERT_EQ(RunGame("--headless --frames 600" + data + " --remote-settings-url " + settingsUrl, out), 0) << out;
    kept = out.find("Downloading New Remote Values") != std::string::npos;
  }
  ASSERT_TRUE(kept);

  // The next launch has no settings URL: the kept document applies after the
  // first frame, and its probe is answered 500.
  std::string log = dir.File("game.log");
  std::string out;
  int code =
      RunGame("--headless --frames 600" + data + " --log-file " + log + " --reachability-url " + probe.Start(), out);
  EXPECT_EQ(code, 0) << out;
  EXPECT_NE(out.find("Using Cached Remote Values"), std::string::npos) << out;
  std::ifstream in(log);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (line.find("[debug]") == std::string::npos) lines.push_back(line);
  ASSERT_GE(lines.size(), 2u) << out;
  EXPECT_NE(lines.back().find("ran 600 frames"), std::string::npos) << lines.back();
  EXPECT_NE(lines[lines.size() - 2].find("No internet"), std::string::npos) << "the panel is up in the last frame";
}

}  // namespace

namespace {

// Six missions played by the game with the mission-won interstitial on the first
// network, a 1 s loading panel and a 3 s delay-ad timer: per shown interstitial the
// trace holds its show, close and the reload, no ad is shown twice, the timers space
// the shows, and every load has its answer.
TEST_F(GatesInTheGameTest, SixWonMissionsShowTheMissionWonInterstitialWhereTheTimersAllow) {
  auto doc = nlohmann::json::parse(RemoteValuesParser::kBuiltInDocument);
  doc["Interstitial"]["GameOverHome_Interstitial"] = {{"AdStatus", true}, {"AdType", "Acorn"}};
  doc["DelayAds_Work"] = {{"DelayTimer", true}, {"AdsDelay_Timer", 3}};
  doc["Initial_GearUpTimerWork"] = {{"InitialTimer", true}, {"InitialDelay_Timer", 1}};
  doc["Interstitial_LoadingPanel"] = {{"ShowPanel", true}, {"Interstitial_AdTimer", 1}};
  testing_support::SettingsServer server(dir.Write("served.json", doc.dump()));
  ASSERT_FALSE(server.url().empty());
  const std::string trace = dir.File("trace.ndjson");
  std::string out;
  int code = RunGame("--autoplay 6 --data-dir " + dir.File("data") + " --remote-settings-url " + server.url() +
                         " --sdk-trace " + trace,
                     out);
  ASSERT_EQ(code, 0) << out;
  EXPECT_NE(out.find("6 of 6 mission(s) won"), std::string::npos) << out;

  std::vector<std::string> events;
  std::set<std::uint64_t> shownAds;
  int loads = 0, answers = 0;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    auto l = nlohmann::json::parse(line, nullptr, false);
    if (l.is_discarded() || l.value("network", "") != "Acorn" || l.value("format", "") != "interstitial") continue;
    const std::string event = l.value("event", "");
    if (event == "load") ++loads;
    if (event == "loaded" || event == "load_failed" || event == "load_empty") ++answers;
    if (event == "show") {
      EXPECT_TRUE(shownAds.insert(l.value("ad", std::uint64_t(0))).second) << "an ad shown twice";
    }
    if (event == "show" || event == "closed" || event == "load") events.push_back(event);
  }
  EXPECT_GE(shownAds.size(), 2u) << "a 3 s pacing period leaves room for several of six wins";
  EXPECT_LT(shownAds.size(), 6u) << "and keeps some wins without an ad";
  EXPECT_EQ(events.front(), "load");
  for (std::size_t i = 0; i + 2 < events.size(); ++i)
    if (events[i] == "show") {
      EXPECT_EQ(events[i + 1], "closed");
      EXPECT_EQ(events[i + 2], "load") << "every close reloads";
    }
  EXPECT_EQ(loads, answers) << "the trace accounts for every request";
}

// The same six missions with the built-in document and nothing else: it routes the
// mission-won interstitial to the second network with no pacing timers and no
// loading panel, so every win shows a fresh ad, which closes and is reloaded
// before the next win asks.
TEST_F(GatesInTheGameTest, WithTheBuiltInDocumentEveryWonMissionShowsAFreshInterstitial) {
  const std::string trace = dir.File("trace.ndjson");
  std::string out;
  ASSERT_EQ(RunGame("--autoplay 6 --data-dir " + dir.File("data") + " --sdk-trace " + trace, out), 0) << out;
  EXPECT_NE(out.find("6 of 6 mission(s) won"), std::string::npos) << out;

  // Per ask: its decision, then the SDK's show of a loaded ad; between two asks the close and the reload.
  std::vector<std::string> events;
  std::set<std::uint64_t> loaded, shown;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    auto l = nlohmann::json::parse(line, nullptr, false);
    if (l.is_discarded() || l.value("format", "") != "interstitial") continue;
    const std::string network = l.value("network", ""), event = l.value("event", "");
    if (network == "placements" && l.value("placement", "") == "GameOverHome_Interstitial") {
      events.push_back(event == "ask" ? "ask" : "decision " + l.value("outcome", "") + " " + l.value("via", ""));
    } else if (network == "OAK" &&
               (event == "load" || event == "loaded" || event == "displayed" || event == "hidden")) {
      events.push_back(event);
      if (event == "loaded") loaded.insert(l.value("ad", std::uint64_t(0)));
      if (event == "displayed") {
        const auto ad = l.value("ad", std::uint64_t(0));
        EXPECT_TRUE(loaded.count(ad)) << "shows only a loaded ad";
        EXPECT_TRUE(shown.insert(ad).second) << "an ad shown twice";
      }
    } else if (network == "game") {
      events.push_back("panel " + event);
    }
  }
  const std::vector<std::string> win = {"ask", "decision shown OAK", "displayed", "hidden", "load", "loaded"};
  std::vector<std::string> expected = {"load", "loaded"};
  for (int i = 0; i < 6; ++i) expected.insert(expected.end(), win.begin(), win.end());
  // The run ends while the sixth ad is still up.
  expected.resize(expected.size() - 3);
  EXPECT_EQ(events, expected);
  EXPECT_EQ(shown.size(), 6u);
}

// A touch script sends the game with the built-in document to the background and
// back: the return shows exactly one app-open ad, the one loaded at start.
TEST_F(GatesInTheGameTest, WithTheBuiltInDocumentComingBackFromTheBackgroundShowsOneAppOpenAd) {
  const std::string trace = dir.File("trace.ndjson"), script = dir.Write("s.txt", "3 background\n3.5 foreground\n");
  std::string out;
  ASSERT_EQ(RunGame("--headless --frames 400 --data-dir " + dir.File("data") + " --script " + script + " --sdk-trace " +
                        trace,
                    out),
            0)
      << out;
  std::vector<std::string> decisions;
  std::uint64_t loadedAd = 0;
  std::vector<std::uint64_t> opened;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    auto l = nlohmann::json::parse(line, nullptr, false);
    if (l.is_discarded() || l.value("format", "") != "app_open") continue;
    const std::string network = l.value("network", ""), event = l.value("event", "");
    if (network == "placements" && event == "decision")
      decisions.push_back(l.value("placement", "") + " " + l.value("outcome", "") + " " + l.value("via", ""));
    if (network == "Acorn" && event == "loaded" && !loadedAd) loadedAd = l.value("ad", std::uint64_t(0));
    if (network == "Acorn" && event == "opened") opened.push_back(l.value("ad", std::uint64_t(0)));
  }
  EXPECT_EQ(decisions, std::vector<std::string>{"AppOpen_FromBackGround shown Acorn"});
  ASSERT_NE(loadedAd, 0u);
  EXPECT_EQ(opened, std::vector<std::uint64_t>{loadedAd});
}

}  // namespace
