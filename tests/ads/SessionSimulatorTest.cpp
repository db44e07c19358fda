// The session simulator: its script, the first reason it reports for each kind
// of refusal (the placements' own decision record), and the same session played
// by the real headless game.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/RemoteValuesParser.h"
#include "ads/SessionScript.h"
#include "ads/SessionSimulator.h"
#include "platform/engine/Log.h"
#include "support/SettingsFixture.h"

namespace {

using nlohmann::json;

// Gates open, the first network's identifiers set; `patch` changes what a case needs.
std::string Document(const json& patch = json::object()) {
  json doc = {
      {"AdIds",
       {{"AcornIds",
         {{"AcornIntersitialId1", "acorn-live-0000000000000007/2000000001"},
          {"AcornAppOpenId", "acorn-live-0000000000000007/4000000001"}}}}},
      {"Interstitial",
       {{"GameOverHome_Interstitial", {{"AdStatus", true}, {"AdType", "Acorn"}}},
        {"DirectControlled_Interstitial", {{"AdStatus", true}, {"AdType", "Acorn"}}},
        {"PauseHome_Interstitial", {{"AdStatus", true}, {"AdType", "Acorn"}}}}},
      {"AppOpen", {{"OnPause_AppOpen", {{"AdStatus", true}, {"AdType", "Acorn"}}}}},
      {"Interstitial_LoadingPanel", {{"ShowPanel", true}, {"Interstitial_AdTimer", 1}}},
      {"Other_Varibles", {{"Check_Device_Internet", false}, {"Min_Total_RAM", 2048}, {"Available_RAM_Threshold", 300}}},
  };
  if (!patch.is_null()) doc.merge_patch(patch);  // {} in a table is a null: no change
  return doc.dump();
}

SessionScript Script(const std::string& text, const std::string& folder = ".") {
  SessionScript s;
  std::string error;
  EXPECT_TRUE(SessionScript::Parse(text, "session.txt", folder, s, error)) << error;
  return s;
}

// "placement: outcome [network]" for each full-screen decision, in the order they
// closed (the gameplay banner asks at every mission start; its own cases are below).
std::vector<PlacementDecision> FullScreen(const SessionResult& r) {
  std::vector<PlacementDecision> out;
  for (const PlacementDecision& d : r.decisions)
    if (d.format != "banner" && d.format != "square_banner") out.push_back(d);
  return out;
}
std::vector<std::string> Outcomes(const SessionResult& r) {
  std::vector<std::string> out;
  for (const PlacementDecision& d : FullScreen(r))
    out.push_back(d.placement + ": " + AdOutcomeText(d.outcome) + (d.network.empty() ? "" : " [" + d.network + "]") +
                  (d.detail.empty() ? "" : " (" + d.detail + ")"));
  return out;
}

class SessionSimulatorTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::Log::SetStderrLevel(engine::LogLevel::Error); }
  SessionResult Simulate(const std::string& doc, const std::string& script) {
    SessionResult r;
    std::string error;
    EXPECT_TRUE(SessionSimulator::Simulate(doc, Script(script, dir.File("")), r, error)) << error;
    return r;
  }
  testing_support::TempDir dir;
};

TEST_F(SessionSimulatorTest, EachRefusalIsReportedWithItsFirstReason) {
  const std::string kWin = "5 win\n20 end\n";  // the mission-won interstitial asks at 6.5 s
  dir.Write("empty.json", R"({"default": {"fill": 0, "latency": 0.2}})");
  struct Case {
    const char* name;
    json patch;
    std::string script;
    std::vector<std::string> outcomes;
  } cases[] = {
      {"shown", {}, kWin, {"GameOverHome_Interstitial: shown [Acorn]"}},
      {"switch off",
       {{"Interstitial", {{"GameOverHome_Interstitial", {{"AdStatus", false}}}}}},
       kWin,
       {"GameOverHome_Interstitial: switch off"}},
      {"RAM gate", {}, "0 ram 1024 900\n" + kWin, {"GameOverHome_Interstitial: RAM gate"}},
      {"free memory under its threshold", {}, "3 ram 4096 200\n" + kWin, {"GameOverHome_Interstitial: RAM gate"}},
      {"gear-up timer",
       {{"Initial_GearUpTimerWork", {{"InitialTimer", true}, {"InitialDelay_Timer", 30}}}},
       kWin,
       {"GameOverHome_Interstitial: gear-up timer"}},
      {"ads removed at start", {}, "0 remove-ads 1\n" + kWin, {"GameOverHome_Interstitial: ads removed [Acorn]"}},
      {"no fill", {}, "profile empty.json\n" + kWin, {"GameOverHome_Interstitial: no fill [Acorn]"}},
      {"TimerAd",
       {{"Interstitial", {{"GameOverHome_Interstitial", {{"AdType", "TimerAd"}}}}}},
       kWin,
       {"GameOverHome_Interstitial: TimerAd shows nothing"}},
      {"the second network without an ad hands the request to the first",
       {{"Interstitial", {{"GameOverHome_Interstitial", {{"AdType", "OAK"}}}}}},
       kWin,
       {"GameOverHome_Interstitial: shown [Acorn] (OAK had no ad ready: back-off after 2 failed loads)"}},
      {"a later request inside the panel's wait (the won mission's, 1.5 s after its win)",
       {},
       "3.8 win\n5 placement PauseHome_Interstitial_Ad\n20 end\n",
       {"PauseHome_Interstitial: replaced by a later request", "GameOverHome_Interstitial: shown [Acorn]"}},
      {"a button under the loading panel takes no touch",
       {},
       "5 placement PauseHome_Interstitial_Ad\n5.3 character-panel\n5.4 restart\n20 end\n",
       {"PauseHome_Interstitial: shown [Acorn]"}},
      {"a restart during a win's wait drops its completion",
       {},
       "5 win\n5.5 restart\n20 end\n",
       {"PauseRestart_Interstitial: switch off"}},
      {"the first hint is free, the second costs the ad",
       {{"AdIds", {{"AcornIds", {{"AcornRewardedId1", "acorn-live-0000000000000007/3000000001"}}}}}},
       "5 rewarded Hint\n10 rewarded Hint\n20 end\n",
       {"Hint_Direct_Oak_Rewarded: shown [Acorn] (OAK had no ad ready: back-off after 3 failed loads)"}},
      {"the delay-ad timer holds the second of two close wins",
       {{"Initial_GearUpTimerWork", {{"InitialTimer", true}, {"InitialDelay_Timer", 1}}},
        {"DelayAds_Work", {{"DelayTimer", true}, {"AdsDelay_Timer", 20}}}},
       "5 win\n12 win\n30 end\n",
       {"GameOverHome_Interstitial: shown [Acorn]", "GameOverHome_Interstitial: delay-ad timer"}},
      {"a return from the background under another ad, then on its own",
       {},
       "5 character-panel\n6.5 background\n7 foreground\n20 background\n21 foreground\n30 end\n",
       {"_DC_Interstitial: shown [Acorn]", "AppOpen_FromBackGround: another ad up [Acorn]",
        "AppOpen_FromBackGround: shown [Acorn]"}},
      {"a return after ads were removed",
       {},
       "5 remove-ads 1\n6 background\n7 foreground\n20 end\n",
       {"AppOpen_FromBackGround: ads removed [Acorn]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SessionResult r = Simulate(Document(c.patch), c.script);
    EXPECT_EQ(Outcomes(r), c.outcomes) << r.timeline;
  }
}

// Banners, square banners and rewarded claims through the second network, which
// has no ad for them: the banner and the rewarded ad fall back to the first
// network, the square banner stays with the second.
TEST_F(SessionSimulatorTest, TheSecondNetworksFallbacksAreNamedInTheDecision) {
  const json oak = {
      {"Banner",
       {{"GamePlay_Banner",
         {{"AdStatus", true}, {"AdType", "OAK"}, {"AdSize", "Banner"}, {"BannerPosition", "BottomCenter"}}}}},
      {"SquareBanner",
       {{"Gameplay_SquareBanner", {{"AdStatus", true}, {"AdType", "OAK"}, {"SqaureBannerPosition", "Center"}}}}},
      {"Rewarded", {{"TryCarVideo_Rewarded", {{"AdStatus", true}, {"AdType", "OAK"}}}}},
      {"AdIds",
       {{"AcornIds",
         {{"AcornBannerId1", "acorn-live-0000000000000007/1000000001"},
          {"AcornRewardedId1", "acorn-live-0000000000000007/3000000001"}}}}},
  };
  const SessionResult r = Simulate(
      Document(oak), "5 mission-start\n6 placement Show_Gameplay_SquareBanner_Ad\n7 rewarded TryCarVideo\n20 end\n");
  std::vector<std::string> got;
  for (const PlacementDecision& d : r.decisions)
    got.push_back(d.placement + ": " + AdOutcomeText(d.outcome) + " [" + d.network + "] " + d.detail);
  EXPECT_EQ(got, (std::vector<std::string>{
                     "GamePlay_Banner: shown [Acorn] OAK had no banner loaded", "Gameplay_SquareBanner: shown [OAK] ",
                     "TryCarVideo_Rewarded: shown [Acorn] OAK had no ad ready: back-off after 2 failed loads"}))
      << r.timeline;
}

TEST_F(SessionSimulatorTest, TheTimelineCountsEachFormatAndPricesTheAdsShownByTheProfile) {
  dir.Write("paid.json", R"({"default": {"fill": 1, "latency": 0.2, "revenue": 0.01},
                            "rules": [{"format": "app_open", "revenue": 0.004}]})");
  const SessionResult r =
      Simulate(Document(), "profile paid.json\n5 win\n30 win\n40 background\n50 foreground\n60 end\n");
  EXPECT_EQ(Outcomes(r), (std::vector<std::string>{"GameOverHome_Interstitial: shown [Acorn]",
                                                   "GameOverHome_Interstitial: shown [Acorn]",
                                                   "AppOpen_FromBackGround: shown [Acorn]"}));
  EXPECT_NEAR(r.revenue, 0.024, 1e-9);
  EXPECT_NE(r.timeline.find("interstitial        2      2  Acorn 2"), std::string::npos) << r.timeline;
  EXPECT_NE(r.timeline.find("app_open            1      1  Acorn 1"), std::string::npos) << r.timeline;
  EXPECT_NE(r.timeline.find("estimated revenue: 0.0240 USD"), std::string::npos) << r.timeline;
  // The completion comes 1.5 s of game time after the win, which the death's
  // slow-motion beat (0.3 s at 0.35 of the speed) makes 1.7 s; the show comes after the panel's 0.7 s.
  const std::vector<PlacementDecision> full = FullScreen(r);
  ASSERT_FALSE(full.empty());
  EXPECT_NEAR(full[0].askedAt, 6.7, 0.02);
  EXPECT_NEAR(full[0].decidedAt, 7.4, 0.02);
}

TEST_F(SessionSimulatorTest, TheNoInternetPanelHoldsTheWinsCompletionUntilTheConnectionIsBack) {
  // The first interstitial request copies the document's internet switch in force.
  const std::string doc = Document({{"Other_Varibles", {{"Check_Device_Internet", true}}}});
  const SessionResult r = Simulate(doc, "2 character-panel\n10 win\n10.5 offline\n20 online\n40 end\n");
  const std::vector<PlacementDecision> full = FullScreen(r);
  ASSERT_EQ(full.size(), 2u) << r.timeline;
  EXPECT_EQ(full[1].placement, "GameOverHome_Interstitial");
  EXPECT_GT(full[1].askedAt, 20.5) << "game time stood still behind the panel\n" << r.timeline;
  EXPECT_LT(full[1].askedAt, 22.0) << r.timeline;
}

TEST_F(SessionSimulatorTest, BadScriptLinesAreRefusedWithTheirLine) {
  struct Case {
    std::string text, error;
  } cases[] = {
      {"5 jump\n", "session.txt:1: unknown event \"jump\" (see --help)"},
      {"5 win\n3 win\n", "session.txt:2: times must not decrease (3 after 5.000000)"},
      {"-1 win\n", "session.txt:1: times count from app start and cannot be negative, got -1"},
      {"5 ram 100\n", "session.txt:1: ram takes 2 values, got 1"},
      {"5 remove-ads yes\n", "session.txt:1: remove-ads: expected 0 or 1, got \"yes\""},
      {"soon win\n", "session.txt:1: expected a time in seconds or profile/seed, got \"soon\""},
      {"10 end\n12 win\n", "session.txt:2: an event after the end"},
  };
  for (const Case& c : cases) {
    SessionScript s;
    std::string error;
    EXPECT_FALSE(SessionScript::Parse(c.text, "session.txt", ".", s, error)) << c.text;
    EXPECT_EQ(error, c.error);
  }
}

// Every example session runs with its document and has ads both shown and refused.
TEST_F(SessionSimulatorTest, TheExampleSessionsRun) {
  for (const char* name : {"autoplay-six-wins", "evening-player", "low-memory-then-paid"}) {
    SCOPED_TRACE(name);
    const std::string base = std::string(RG_SOURCE_DIR) + "/tools/sessions/" + name;
    std::string doc, error;
    SessionScript script;
    ASSERT_TRUE(SessionScript::Load(base + ".txt", script, error)) << error;
    std::ifstream in(base + ".json");
    doc.assign(std::istreambuf_iterator<char>(in), {});
    SessionResult r;
    ASSERT_TRUE(SessionSimulator::Simulate(doc, script, r, error)) << error;
    int shown = 0;
    for (const PlacementDecision& d : r.decisions) shown += d.outcome == AdOutcome::Shown;
    EXPECT_GT(shown, 0) << r.timeline;
    EXPECT_LT(shown, int(r.decisions.size())) << r.timeline;
  }
}

// "placement: outcome via" of every decision line of a trace file.
std::vector<std::string> TracedDecisions(const std::string& path) {
  std::vector<std::string> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    const json j = json::parse(line, nullptr, false);
    if (j.is_object() && j.value("network", "") == "placements" && j.value("event", "") == "decision")
      out.push_back(j.value("placement", "") + ": " + j.value("outcome", "") + " " + j.value("via", ""));
  }
  return out;
}

// The game times of the decision lines of a trace file.
std::vector<double> DecisionTimes(const std::string& path) {
  std::vector<double> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    const json j = json::parse(line, nullptr, false);
    if (j.is_object() && j.value("network", "") == "placements" && j.value("event", "") == "decision")
      out.push_back(j.value("t", -1.0));
  }
  return out;
}

int RunGame(const std::string& args) {
  const std::string cmd = "timeout 240 " + std::string(RG_GAME_EXE) + " " + args + " > /dev/null 2>&1";
  return WEXITSTATUS(std::system(cmd.c_str()));
}

// The reward screen's claim played by a touch script in the game: the win, the
// gift button, then CLAIM asks the claim's rewarded placement, unless the
// mission-won interstitial covers the screen, when the press lands on the ad.
TEST_F(SessionSimulatorTest, TheGamesClaimButtonAsksItsRewardedPlacementUnlessAnAdCoversIt) {
  json quiet = json::parse(RemoteValuesParser::kBuiltInDocument);
  quiet["Interstitial"]["GameOverHome_Interstitial"]["AdStatus"] = false;
  struct Row {
    const char* why;
    std::string document;  // empty: the built-in one
    const char* claimAt;
    std::vector<std::string> decisions;
    const char* logLine;
  } rows[] = {
      {"the mission-won interstitial off",
       quiet.dump(),
       "12",
       {"GameOverHome_Interstitial: switch off ", "TryCarVideo_Rewarded: shown OAK"},
       "script: pressed ClaimBtn (ClaiNow)"},
      {"the built-in document's mission-won interstitial is up",
       "",
       "6",
       {"GameOverHome_Interstitial: shown OAK"},
       "script: ClaiNow not pressed: an ad takes the screen"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    const std::string run = dir.File(std::string("run-") + r.claimAt);
    const std::string script = dir.Write(
        "claim.txt", std::string("5 win\n5.3 press OpenRewardScreen\n") + r.claimAt + " rewarded TryCarVideo\n");
    const std::string doc = r.document.empty() ? "" : " --settings-document " + dir.Write("doc.json", r.document);
    ASSERT_EQ(RunGame("--headless --frames 900 --data-dir " + run + " --script " + script + doc + " --sdk-trace " +
                      run + ".ndjson --log-file " + run + ".log"),
              0);
    std::vector<std::string> full;
    for (const std::string& d : TracedDecisions(run + ".ndjson"))
      if (d.find("Banner") == std::string::npos) full.push_back(d);
    EXPECT_EQ(full, r.decisions);
    std::ifstream log(run + ".log");
    const std::string text{std::istreambuf_iterator<char>(log), {}};
    EXPECT_NE(text.find(r.logLine), std::string::npos) << text;
  }
}

// An example session, and how the game plays it: --autoplay for the session
// written from the autoplay's own win times, the session script itself otherwise.
struct ExampleSession {
  const char* name;
  const char* gameFlags;              // how the game plays it; SESSION stands for the script's path
  std::vector<const char*> mustHave;  // outcomes the session is there to show
};

std::ostream& operator<<(std::ostream& os, const ExampleSession& s) { return os << s.name; }

class ExampleSessionTest : public SessionSimulatorTest, public ::testing::WithParamInterface<ExampleSession> {};

// The simulator and the real headless game play the same session with the same
// document, profile and times: the same placements decide the same way, in the
// same order, through the same network.
TEST_P(ExampleSessionTest, TheSimulatorDecidesAsTheHeadlessGamePlaysIt) {
  const ExampleSession& c = GetParam();
  const std::string base = std::string(RG_SOURCE_DIR) + "/tools/sessions/" + c.name;
  const std::string doc = base + ".json", session = base + ".txt";
  const std::string game = dir.File("game.ndjson"), simulated = dir.File("simulated.ndjson");
  std::string flags = c.gameFlags;
  if (auto at = flags.find("SESSION"); at != std::string::npos) flags.replace(at, 7, session);
  ASSERT_EQ(RunGame(flags + " --data-dir " + dir.File("data") + " --settings-document " + doc + " --sdk-trace " + game),
            0);
  ASSERT_EQ(RunGame("--simulate-session " + doc + " --session " + session + " --sdk-trace " + simulated), 0);
  const std::vector<std::string> played = TracedDecisions(game);
  EXPECT_EQ(TracedDecisions(simulated), played);
  // And at the same moments: a frame apart, or a little more where a stage kills
  // a puppet by itself during a win (its own slow-motion beat delays the completion).
  const std::vector<double> playedAt = DecisionTimes(game), simulatedAt = DecisionTimes(simulated);
  ASSERT_EQ(simulatedAt.size(), playedAt.size());
  for (std::size_t i = 0; i < playedAt.size(); ++i)
    EXPECT_NEAR(simulatedAt[i], playedAt[i], 0.25) << "decision " << i << ": " << played[i];
  // The session is worth comparing: it shows ads, and refuses them for the reasons it is written for.
  auto count = [&](const std::string& what) {
    int n = 0;
    for (const std::string& p : played) n += p.find(what) != std::string::npos;
    return n;
  };
  EXPECT_GE(count(": shown "), 1);
  for (const char* what : c.mustHave) EXPECT_GE(count(what), 1) << what;
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, ExampleSessionTest,
    ::testing::Values(
        ExampleSession{"autoplay-six-wins",
                       "--autoplay 6",
                       {"GameOverHome_Interstitial: gear-up timer", "GameOverHome_Interstitial: delay-ad timer"}},
        // The same wins as the session's own lines, the game held still under ads by the script's hold-under-ads.
        ExampleSession{"autoplay-six-wins",
                       "--session SESSION",
                       {"GameOverHome_Interstitial: gear-up timer", "GameOverHome_Interstitial: delay-ad timer"}},
        ExampleSession{"evening-player",
                       "--session SESSION",
                       {"GamePlay_Banner: shown OAK", "GameOverHome_Interstitial: shown Acorn",
                        "GameOverHome_Interstitial: gear-up timer", "GameOverHome_Interstitial: delay-ad timer",
                        "GameOverHome_Interstitial: no fill", "Hint_Direct_Oak_Rewarded: shown OAK",
                        "PauseRestart_Interstitial: delay-ad timer", "LoadingScreen_SquareBanner: switch off",
                        "AppOpen_FromBackGround: no fill"}},
        ExampleSession{"low-memory-then-paid",
                       "--session SESSION",
                       {"GameOverHome_Interstitial: RAM gate", "GameOverHome_Interstitial: shown Acorn",
                        "PauseRestart_Interstitial: shown Acorn", "Hint_Direct_Oak_Rewarded: no fill",
                        "AppOpen_FromBackGround: shown Acorn", "AppOpen_FromBackGround: ads removed",
                        "_DC_Interstitial: shown Acorn"}}),
    [](const ::testing::TestParamInfo<ExampleSession>& i) {
      std::string n = i.param.name + std::string(std::string(i.param.gameFlags).find("autoplay") == std::string::npos
                                                     ? "_as_a_session"
                                                     : "_by_autoplay");
      for (char& ch : n)
        if (ch == '-') ch = '_';
      return n;
    });

}  // namespace
