// Whole headless runs of the game program: the level events that reach each
// analytics service, written to NDJSON files or delivered to the loopback
// collector, through a SIGKILL and a restart, and while the collector is down.
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "support/AnalyticsFixture.h"
#include "support/ProcessRunner.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Starts the real game program, lets it win missions by itself and reads back the events it
// recorded, one NDJSON file for each service named here. The files lie in the data folder's
// analytics/ or, when the game is given an address, in the collector's folder, and Collected reads
// both alike. Event ids show whether an event was lost or repeated, with QueuedIds adding those
// not yet delivered. The tests open the game's databases only after it has ended. The last test
// plays in a window and answers the consent dialog with scripted clicks.
const std::vector<std::string> kServices = {"progression_analytics", "json_events", "event_analytics", "attribution",
                                            "consent"};

class AnalyticsRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be an array that can be changed,
    // not a pointer to a literal.
    char pattern[] = "/tmp/rg-runs-XXXXXX";
    root = mkdtemp(pattern);
  }
  void TearDown() override {
    // With an error code remove_all reports a failure there instead of throwing out of the
    // teardown.
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  // Without an address the flag is left out altogether, and the game then writes its events to
  // files in its data folder.
  std::vector<std::string> GameArgs(const std::string& data, int missions, const std::string& url = {}) {
    std::vector<std::string> a = {RG_GAME_EXE,  "--autoplay", std::to_string(missions), "--consent", "accept",
                                  "--data-dir", data};
    if (!url.empty()) a.insert(a.end(), {"--analytics-url", url});
    return a;
  }
  // Blocks until the game has ended, so its files and databases can be read straight afterwards.
  int Play(const std::string& data, int missions, const std::string& url = {}) {
    return testing_support::WaitExit(
        testing_support::Spawn(GameArgs(data, missions, url), (root / "game.log").string()));
  }
  // Events in `dir` (a data folder's analytics/ or a collector's folder) by service.
  static std::map<std::string, std::vector<json>> Collected(const fs::path& dir) {
    std::map<std::string, std::vector<json>> out;
    for (const auto& s : kServices) {
      // A missing file reads as having no lines and leaves the service out of the map, so a later
      // at() throws and fails the test. A line cut short fails too, in json::parse.
      std::ifstream in(dir / (s + ".ndjson"));
      std::string line;
      while (std::getline(in, line)) out[s].push_back(json::parse(line));
    }
    return out;
  }
  static std::vector<std::string> Ids(const std::map<std::string, std::vector<json>>& events) {
    std::vector<std::string> ids;
    for (const auto& [s, list] : events)
      for (const auto& e : list) ids.push_back(e["id"]);
    return ids;
  }
  // Ids still waiting in a data folder's queue.
  static std::vector<std::string> QueuedIds(const std::string& data) {
    std::vector<std::string> ids;
    sqlite3* db = nullptr;
    // A missing database or table ends in an empty list. finalize accepts the null statement that
    // remains then, and the handle is closed even after a failed open, because SQLite usually
    // allocates one all the same.
    if (sqlite3_open((data + "/analytics/queue.db").c_str(), &db) == SQLITE_OK) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db, "SELECT id FROM events", -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
          ids.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
      sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return ids;
  }
  // Gives the number of missions won as the game stored it, or -1 if it cannot be read, which is
  // below any bound tested here.
  static int StoredLevelNo(const std::string& data) {
    sqlite3* db = nullptr;
    int level = -1;
    if (sqlite3_open((data + "/settings.db").c_str(), &db) == SQLITE_OK) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key='LevelNo'", -1, &st, nullptr) == SQLITE_OK &&
          sqlite3_step(st) == SQLITE_ROW)
        level = sqlite3_column_int(st, 0);
      sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return level;
  }
  static int CountNamed(const std::vector<json>& events, const std::string& prefix) {
    int n = 0;
    // rfind with start 0 can match only at the very beginning, so this is a test for a prefix.
    // Each match adds 1.
    for (const auto& e : events) n += e["name"].get<std::string>().rfind(prefix, 0) == 0;
    return n;
  }
  // The data-sharing records among the attribution service's (ad revenue records aside).
  static std::vector<json> Sharing(const std::vector<json>& events) {
    std::vector<json> out;
    for (const auto& e : events)
      if (e["name"] == "third_party_sharing") out.push_back(e);
    return out;
  }
  // Whole names are needed for numbered events: as a prefix, "Complete_Level_1" would also count
  // "Complete_Level_10".
  static int CountExact(const std::vector<json>& events, const std::string& name) {
    int n = 0;
    for (const auto& e : events) n += e["name"] == name;
    return n;
  }
  // A set drops repeated ids, so the two sizes agree only if no id occurs twice.
  static void ExpectNoRepeats(const std::vector<std::string>& ids) {
    std::set<std::string> unique(ids.begin(), ids.end());
    EXPECT_EQ(unique.size(), ids.size()) << "every event once";
  }
  fs::path root;
};

// What each service must hold first after five won missions from a fresh store, in order.
std::map<std::string, std::vector<std::string>> FiveMissions() {
  std::map<std::string, std::vector<std::string>> expected;
  // Missions are numbered from 0, so five wins are levels 0 to 4, each with a start event followed
  // by a completion in every one of the three services.
  for (int i = 0; i < 5; ++i) {
    const std::string n = std::to_string(i);
    auto& p = expected["progression_analytics"];
    p.push_back("Mode_Start_Level_Start_Level_" + n);
    p.push_back("Mode_Level_Comp_Complete_Level_" + n);
    auto& j = expected["json_events"];
    // For mission 0 the pieces join to {"Progression":{"Start_Level":{"Start_Level_Level_0":"Start
    // Level0"}}}. The service's parameter is compared as text, so key order and spacing count.
    j.push_back(R"({"Progression":{"Start_Level":{"Start_Level_Level_)" + n + R"(":"Start Level)" + n + R"("}}})");
    j.push_back(R"({"Progression":{"Level_Comp":{"Level_Comp_Level_)" + n + R"(":"Complete Level)" + n + R"("}}})");
    auto& e = expected["event_analytics"];
    // This service's start name has no underscore before the number: Start_Level0 here,
    // Start_Level_0 in progression_analytics.
    e.push_back("Mode_Start_Level_Start_Level" + n);
    e.push_back("Mode_Level_Comp_Complete_Level_" + n);
  }
  return expected;
}

// The level events of one service: names (or, for the JSON service, parameter texts).
std::vector<std::string> LevelEvents(const std::string& service, const std::vector<json>& events) {
  std::vector<std::string> out;
  // Works by leaving out the known other names, so an ad event under a new name would count as a
  // level event and upset the comparisons until it is added here.
  for (const auto& e : events) {
    if (service == "json_events") {
      if (e["name"] != "Ads_Placements")
        out.push_back(e["params"]["data"]);  // placement ad events are not level events
    }
    // Consent and the ad layer's own events (loads, shows, impressions, revenue) are not level events.
    else if (e["name"] != "consent" && e["name"] != "ad" && e["name"] != "ad_revenue" && e["name"] != "impression" &&
             e["name"] != "ad_impression" && e["name"] != "paid_ad_impression")
      out.push_back(e["name"]);
  }
  return out;
}

TEST_F(AnalyticsRunTest, FiveMissionsLeaveTheirLevelEventsInEachServiceInFilesAndAtTheCollectorOnce) {
  // The two runs use separate data folders, so both start from a fresh store and can be compared
  // event by event.
  const std::string filesData = (root / "files").string();
  ASSERT_EQ(Play(filesData, 5), 0);
  const auto files = Collected(fs::path(filesData) / "analytics");

  testing_support::CollectorProcess collector((root / "collected").string());
  ASSERT_FALSE(collector.url().empty());
  const std::string urlData = (root / "url").string();
  ASSERT_EQ(Play(urlData, 5, collector.url()), 0);
  // Read as soon as the game has exited, so the game must have delivered everything before it
  // ended. The empty queue checked below says the same from the game's side.
  const auto collected = Collected(root / "collected");
  EXPECT_FALSE(fs::exists(fs::path(urlData) / "analytics" / "progression_analytics.ndjson"))
      << "with a collector nothing is written locally";
  EXPECT_TRUE(QueuedIds(urlData).empty());

  for (const auto& [service, expected] : FiveMissions()) {
    SCOPED_TRACE(service);
    for (const auto* events : {&files, &collected}) {
      const auto got = LevelEvents(service, events->at(service));
      // Must hold before the next line, which takes an iterator expected.size() places into got.
      // Five missions give 10 level events, so got may have 10 or 11.
      ASSERT_GE(got.size(), expected.size());
      EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + long(expected.size())), expected);
      // The run may end just after the sixth mission started, never later.
      EXPECT_LE(got.size(), expected.size() + 1);
    }
  }
  for (const auto* events : {&files, &collected}) {
    EXPECT_EQ(CountNamed(events->at("consent"), "consent_answer"), 1);
    const auto sharing = Sharing(events->at("attribution"));
    ASSERT_EQ(sharing.size(), 1u);
    // The runs were started with --consent accept, which must reach the attribution service as
    // "1".
    EXPECT_EQ(sharing[0]["params"]["options"]["ads_dma"]["ad_personalization"], "1");
    ExpectNoRepeats(Ids(*events));
  }
  // The same events, service by service, whichever way they travelled.
  for (const auto& service : kServices) {
    // Equal lengths are needed before indexing both lists. Only names and parameters are compared,
    // because the ids belong to two separate runs.
    ASSERT_EQ(files.at(service).size(), collected.at(service).size()) << service;
    for (std::size_t i = 0; i < files.at(service).size(); ++i) {
      EXPECT_EQ(files.at(service)[i]["name"], collected.at(service)[i]["name"]);
      EXPECT_EQ(files.at(service)[i]["params"], collected.at(service)[i]["params"]);
    }
  }
}

TEST_F(AnalyticsRunTest, AGameKilledMidRunThenRestartedLosesNoEventAndRepeatsNone) {
  for (const bool useCollector : {true, false}) {
    SCOPED_TRACE(useCollector ? "delivered to the collector" : "written to files");
    // In the second pass this is the game's own analytics folder, so the polling and checks below
    // work the same for both ways.
    const fs::path out = root / (useCollector ? "collected" : "files-data/analytics");
    const std::string data = (root / (useCollector ? "url-data" : "files-data")).string();
    // Lives outside the if so that one collector serves the game both before the kill and after
    // the restart. It ends with this pass of the loop.
    std::unique_ptr<testing_support::CollectorProcess> collector;
    if (useCollector) collector = std::make_unique<testing_support::CollectorProcess>(out.string());
    const std::string url = collector ? collector->url() : std::string();

    // Thirty missions are far more than the three waited for, so the kill should find the game
    // still playing.
    pid_t game = testing_support::Spawn(GameArgs(data, 30, url), (root / "game.log").string());
    ASSERT_GT(game, 0);
    // Kill it once three missions have been reported won, wherever it is then.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      std::ifstream in(out / "progression_analytics.ndjson");
      // Searched as plain text, not parsed: the game is still running and the last line may be
      // only half written.
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      int wins = 0;
      for (std::size_t at = text.find("Complete_Level"); at != std::string::npos;
           at = text.find("Complete_Level", at + 1))
        ++wins;
      if (wins >= 3) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Runs even when the deadline passed without three wins. The checks further down then decide.
    ASSERT_EQ(kill(game, SIGKILL), 0);
    // WaitExit gives -1 for a process ended by a signal, so a game that finished by itself before
    // the kill fails here.
    EXPECT_EQ(testing_support::WaitExit(game), -1) << "killed, not finished";

    // Everything acknowledged so far: delivered, or still in the queue (an event can be
    // both when the kill fell between its delivery and its removal from the queue).
    const auto before = Collected(out);
    ExpectNoRepeats(Ids(before));
    // A set, since an event may be found both in the files and in the queue and must count once.
    std::set<std::string> acknowledged;
    for (const auto& id : Ids(before)) acknowledged.insert(id);
    for (const auto& id : QueuedIds(data)) acknowledged.insert(id);

    // Uses the same data folder, so the restarted game finds the old queue and has to send what
    // was left in it.
    ASSERT_EQ(Play(data, 3, url), 0) << "the restarted game plays on";
    const auto events = Collected(out);
    const auto ids = Ids(events);
    ExpectNoRepeats(ids);
    const std::set<std::string> delivered(ids.begin(), ids.end());
    // Each event known before the restart must have arrived by now. Together with the check for
    // repeats this means exactly once.
    for (const auto& id : acknowledged) EXPECT_TRUE(delivered.count(id)) << "lost: " << id;
    EXPECT_TRUE(QueuedIds(data).empty());

    // At least two wins were stored before the kill (the third may not have been), three after.
    const int won = StoredLevelNo(data);
    EXPECT_GE(won, 5);
    std::set<std::string> completions;
    for (const auto& e : events.at("progression_analytics")) completions.insert(e["name"].get<std::string>());
    // With 5 wins stored, the completions of levels 0 to 4 must all be there, whichever of the two
    // runs reported them.
    for (int k = 0; k < won; ++k)
      EXPECT_TRUE(completions.count("Mode_Level_Comp_Complete_Level_" + std::to_string(k))) << "win " << k;
  }
}

TEST_F(AnalyticsRunTest, WithTheCollectorDownForTheFirstHalfEveryEventArrivesOnce) {
  int port = 0;
  {
    // Started only to learn a port that can be used. The collector ends with this block, so the
    // address is known but nobody answers there when the game starts.
    testing_support::CollectorProcess probe((root / "collected").string());
    port = probe.port();
  }
  ASSERT_GT(port, 0);
  const std::string data = (root / "data").string();
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
  const fs::path log = root / "game.log";
  // The game starts while the collector is down, so its first deliveries have to fail and wait in
  // the queue.
  pid_t game = testing_support::Spawn(GameArgs(data, 20, url), log.string());
  ASSERT_GT(game, 0);
  // Start the collector once the first half of the missions is won (the game
  // holds its queue's file while it runs, so its log tells how far it is).
  auto logText = [&log] {
    std::ifstream in(log);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (logText().find("mission 9 won") == std::string::npos && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  int status = 0;
  // With WNOHANG waitpid returns 0 while the child still runs. Had the game ended already, the
  // collector would come up too late to receive anything.
  EXPECT_EQ(waitpid(game, &status, WNOHANG), 0) << "the game still runs when the collector comes up";
  // Takes the same port again, because the running game knows no other address.
  testing_support::CollectorProcess collector((root / "collected").string(), port);
  ASSERT_EQ(collector.port(), port);
  EXPECT_EQ(testing_support::WaitExit(game), 0);
  // Shows that a delivery really failed. Without this the test could pass with no outage at all.
  EXPECT_NE(logText().find("analytics: delivery to " + url + " failed"), std::string::npos)
      << "the events waited for the collector";

  const auto events = Collected(root / "collected");
  ExpectNoRepeats(Ids(events));
  EXPECT_TRUE(QueuedIds(data).empty()) << "nothing left behind";
  const auto& progression = events.at("progression_analytics");
  // Counted by whole name, so level 1 is not mixed up with levels 10 to 19, and a completion sent
  // twice fails as surely as a lost one.
  for (int k = 0; k < 20; ++k)
    EXPECT_EQ(CountExact(progression, "Mode_Level_Comp_Complete_Level_" + std::to_string(k)), 1) << "win " << k;
  EXPECT_EQ(LevelEvents("event_analytics", events.at("event_analytics")).size(),
            LevelEvents("progression_analytics", progression).size());
}

}  // namespace

namespace {

// The consent dialog in a real window under a virtual X server, answered by clicks.
TEST_F(AnalyticsRunTest, TheConsentDialogInTheWindowIsAnsweredByClicks) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  struct Case {
    const char* why;
    std::string clicks;  // touch script lines (pixels from the bottom-left of the 1280x720 window)
    std::string purposes;
    const char* status;
    const char* shared;
  };
  // A press, then a release 0.05 later at the same spot: click(0.5, 380, 200) gives "0.500000 down
  // 380 200" and "0.550000 up 380 200".
  auto click = [](double t, int x, int y) {
    return std::to_string(t) + " down " + std::to_string(x) + " " + std::to_string(y) + "\n" +
           std::to_string(t + 0.05) + " up " + std::to_string(x) + " " + std::to_string(y) + "\n";
  };
  // Manage options, then the switches of purposes 1, 2, 7, 9 and 10 (rows 42 px apart from y 590), then confirm.
  std::string manage = click(0.5, 900, 200);
  double t = 0.7;
  for (int row : {0, 1, 6, 8, 9}) {
    // Row 0 is purpose 1 at y 590 and row 6 is purpose 7 at 590 - 42 * 6 = 338. Presses are 0.1
    // apart, so each release comes before the next press.
    manage += click(t, 970, 590 - 42 * row);
    t += 0.1;
  }
  manage += click(t, 640, 90);
  // The purpose string has one digit per purpose, counted from the left. The switches clicked in
  // manage are 1, 2, 7, 9 and 10, which gives 11000010110. With 3 and 4 left off, the services
  // must hear "denied" and "0" just as after a full refusal.
  const std::vector<Case> cases = {
      {"consent", click(0.5, 380, 200), sdk::ConsentInformation::kAcceptAll, "granted", "1"},
      {"do not consent", click(0.5, 640, 200), sdk::ConsentInformation::kRejectAll, "denied", "0"},
      {"manage options: purposes 3 and 4 refused", manage, "11000010110", "denied", "0"},
  };
  int run = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // A data folder of its own for each case means no earlier answer is stored, so the dialog has
    // to come up again.
    const fs::path base = root / ("window" + std::to_string(++run));
    fs::create_directories(base);
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before the game starts.
    std::ofstream(base / "clicks.txt") << c.clicks;
    const std::string data = (base / "data").string();
    // The screen has the size the click positions are measured in. No --consent flag is given,
    // since that would answer in place of the clicks. The 120 frames must outlast the last click,
    // at 1.2 in the manage case.
    const std::string command = "SDL_AUDIODRIVER=dummy timeout 90 xvfb-run -a -s '-screen 0 1280x720x24' " +
                                std::string(RG_GAME_EXE) + " --frames 120 --script " + (base / "clicks.txt").string() +
                                " --data-dir " + data + " >" + (base / "game.log").string() + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const auto events = Collected(fs::path(data) / "analytics");
    // Exactly one form must have been shown. Otherwise the answers checked below did not come from
    // the dialog.
    ASSERT_EQ(CountNamed(events.at("consent"), "consent_form_shown"), 1);
    std::vector<json> consent;
    for (const auto& e : events.at("event_analytics"))
      if (e["name"] == "consent") consent.push_back(e);
    ASSERT_EQ(consent.size(), 1u);
    EXPECT_EQ(consent[0]["params"]["ad_personalization"], c.status);
    EXPECT_EQ(consent[0]["params"]["analytics_storage"], c.status);
    const auto sharing = Sharing(events.at("attribution"));
    ASSERT_EQ(sharing.size(), 1u);
    EXPECT_EQ(sharing[0]["params"]["options"]["ads_dma"]["ad_user_data"], c.shared);
    std::vector<std::string> answers;
    for (const auto& e : events.at("consent"))
      if (e["name"] == "consent_answer") answers.push_back(e["params"]["purposes"]);
    // Comparing whole lists also fails if the answer was recorded more than once.
    EXPECT_EQ(answers, std::vector<std::string>{c.purposes});
  }
}

}  // namespace
