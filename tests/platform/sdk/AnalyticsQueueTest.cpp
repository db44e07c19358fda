// The durable analytics queue and the development collector: the name and
// parameter rules, delivery to files and to the collector, stable ids across
// restarts, nothing lost or doubled when a delivery is cut short or the
// collector is down.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/Subsystem.h"
#include "platform/sdk/AnalyticsLimits.h"
#include "platform/sdk/AnalyticsQueue.h"
#include "support/EngineFixture.h"
#include "support/ProcessRunner.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using sdk::AnalyticsQueue;
using sdk::AnalyticsRule;

std::vector<json> ReadLines(const fs::path& file) {
  std::vector<json> out;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) out.push_back(json::parse(line));
  return out;
}

class AnalyticsQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::ClearLines();
    engine::Log::SetStderrLevel(engine::LogLevel::Error);
    AnalyticsQueue::Get().Reset();
    char pattern[] = "/tmp/rg-queue-XXXXXX";
    root = mkdtemp(pattern);
  }
  void TearDown() override {
    AnalyticsQueue::Get().Reset();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  void UseFiles() {
    sdk::AnalyticsOptions o;
    o.dataDir = root.string();
    AnalyticsQueue::Get().Configure(o);
  }
  void UseCollector(const std::string& url) {
    sdk::AnalyticsOptions o;
    o.dataDir = root.string();
    o.url = url;
    o.initialBackoffSeconds = 0.05f;
    o.maxBackoffSeconds = 0.2f;
    o.requestTimeoutSeconds = 1;
    AnalyticsQueue::Get().Configure(o);
  }
  fs::path Analytics() const { return root / "analytics"; }
  fs::path root;
};

TEST(AnalyticsLimitsTest, NamesAndParametersAreCheckedAsAnalyticsServicesDo) {
  json many = json::object();
  for (int i = 0; i < 26; ++i) many["p" + std::to_string(i)] = i;
  json twentyFive = json::object();
  for (int i = 0; i < 25; ++i) twentyFive["p" + std::to_string(i)] = i;
  struct Case {
    const char* why;
    std::string name;
    json params;
    std::vector<AnalyticsRule> broken;
  };
  const std::vector<Case> cases = {
      {"a vocabulary name", "Mode_Start_Level_Start_Level3", json::object(), {}},
      {"starts with a digit", "3_Level", json::object(), {AnalyticsRule::NameCharacters}},
      {"a space and a minus", "Start Level-2", json::object(), {AnalyticsRule::NameCharacters}},
      {"empty", "", json::object(), {AnalyticsRule::NameCharacters}},
      {"40 characters fit", std::string(40, 'a'), json::object(), {}},
      {"41 characters do not", std::string(41, 'a'), json::object(), {AnalyticsRule::NameLength}},
      {"25 parameters fit", "ok", twentyFive, {}},
      {"26 parameters do not", "ok", many, {AnalyticsRule::ParameterCount}},
      {"a 100-character text fits", "ok", {{"t", std::string(100, 'x')}}, {}},
      {"a 101-character text, nested",
       "ok",
       {{"o", {{"t", std::string(101, 'x')}}}},
       {AnalyticsRule::ParameterTextLength}},
      {"two rules at once",
       "9" + std::string(45, 'a'),
       json::object(),
       {AnalyticsRule::NameCharacters, AnalyticsRule::NameLength}},
  };
  for (const auto& c : cases) EXPECT_EQ(sdk::AnalyticsLimits::Check(c.name, c.params), c.broken) << c.why;
}

TEST_F(AnalyticsQueueTest, AnEventBreakingARuleIsStillDeliveredWithOneWarning) {
  UseFiles();
  for (int i = 0; i < 3; ++i) AnalyticsQueue::Get().Enqueue("event_analytics", "Start Level 3", json::object());
  AnalyticsQueue::Get().Enqueue("progression_analytics", "Start Level 3", json::object());
  ASSERT_TRUE(AnalyticsQueue::Get().Flush(5));
  EXPECT_EQ(ReadLines(Analytics() / "event_analytics.ndjson").size(), 3u);
  EXPECT_EQ(
      engine::Log::Count("event_analytics event \"Start Level 3\" breaks a rule (an event name is made of letters"), 1)
      << "one warning names the rule";
  EXPECT_EQ(engine::Log::Count("progression_analytics event \"Start Level 3\" breaks a rule"), 1);
}

TEST_F(AnalyticsQueueTest, FilesHoldOneObjectPerLineAndIdsStayUniqueAcrossRestarts) {
  UseFiles();
  const std::string first = AnalyticsQueue::Get().Enqueue("json_events", "GameEvents", {{"data", "{\"A\":\"B\"}"}});
  ASSERT_TRUE(AnalyticsQueue::Get().Flush(5));
  UseFiles();  // a new run on the same data folder, after everything was delivered
  const std::string second = AnalyticsQueue::Get().Enqueue("json_events", "GameEvents", {{"data", "x"}});
  ASSERT_TRUE(AnalyticsQueue::Get().Flush(5));
  EXPECT_NE(first, second);
  const auto lines = ReadLines(Analytics() / "json_events.ndjson");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["id"], first);
  EXPECT_EQ(lines[0]["service"], "json_events");
  EXPECT_EQ(lines[0]["name"], "GameEvents");
  EXPECT_EQ(lines[0]["params"]["data"], "{\"A\":\"B\"}");
  EXPECT_TRUE(lines[0]["time"].is_string());
  EXPECT_EQ(lines[1]["id"], second);
}

TEST_F(AnalyticsQueueTest, TextsThatAreNotUtf8AreDeliveredWithReplacementCharacters) {
  UseFiles();
  EXPECT_FALSE(AnalyticsQueue::Get().Enqueue("json_events", "Bad\xff", {{"data", "caf\xe9"}}).empty());
  ASSERT_TRUE(AnalyticsQueue::Get().Flush(5));
  const auto lines = ReadLines(Analytics() / "json_events.ndjson");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["params"]["data"], "caf\xef\xbf\xbd");
}

// A delivered line is the compact form the JSON library writes for the object
// {"id", "time", "service", "name", "params"} in that order, whatever the
// parameters hold: numbers, escapes, texts beyond ASCII, nesting, no parameters.
TEST_F(AnalyticsQueueTest, ALineIsTheCompactFormOfItsObjectInReadingOrder) {
  const std::vector<std::pair<std::string, json>> cases = {
      {"Plain", json::object()},
      {"Null", nullptr},
      {"Numbers", {{"value", 0.002}, {"big", 12345678901234LL}, {"neg", -0.0}, {"tiny", 1e-300}, {"n", -7}}},
      {"Escapes \"quoted\"\n\t\x01", {{"text", "line\nbreak \\ \"q\" \x1f"}, {"z", "end"}, {"a", "first"}}},
      {"Unicode \xc3\xa9", {{"word", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xae"}}},
      {"Nested", {{"outer", {{"inner", json::array({1, "two", nullptr, true, 3.5})}}}}},
      {"Bad\xff", {{"data", "caf\xe9"}}},
  };
  UseFiles();
  for (const auto& [name, params] : cases) AnalyticsQueue::Get().Enqueue("json_events", name, params);
  ASSERT_TRUE(AnalyticsQueue::Get().Flush(5));
  std::ifstream in(Analytics() / "json_events.ndjson");
  std::size_t n = 0;
  for (std::string line; std::getline(in, line); ++n) {
    ASSERT_LT(n, cases.size());
    SCOPED_TRACE(cases[n].first);
    const nlohmann::ordered_json read = nlohmann::ordered_json::parse(line);
    nlohmann::ordered_json object;
    for (const char* key : {"id", "time", "service", "name", "params"}) object[key] = read.at(key);
    EXPECT_EQ(line, object.dump(-1, ' ', false, json::error_handler_t::replace));
    const json expected = cases[n].second.is_null() ? json::object() : cases[n].second;
    EXPECT_EQ(json::parse(read.at("params").dump()),
              json::parse(expected.dump(-1, ' ', false, json::error_handler_t::replace)));
  }
  EXPECT_EQ(n, cases.size());
}

TEST_F(AnalyticsQueueTest, HeldEventsWaitForTheirReleaseOrTheNextRun) {
  UseFiles();
  AnalyticsQueue::Get().Enqueue("json_events", "Held", json::object(), false);
  AnalyticsQueue::Get().Enqueue("event_analytics", "Free", json::object());
  ASSERT_TRUE(AnalyticsQueue::Get().Flush(5));
  EXPECT_FALSE(fs::exists(Analytics() / "json_events.ndjson"));
  EXPECT_EQ(AnalyticsQueue::Get().Pending(), 1u);
  UseFiles();  // the next run sends what an earlier one never sent
  AnalyticsQueue::Get().Enqueue("event_analytics", "Another", json::object());
  ASSERT_TRUE(AnalyticsQueue::Get().Flush(5));
  EXPECT_EQ(ReadLines(Analytics() / "json_events.ndjson").size(), 1u);
}

// A held event between two delivered ones stays queued: a delivered batch
// leaves the queue, and nothing else does.
TEST_F(AnalyticsQueueTest, AHeldEventAmongDeliveredOnesStaysUntilItsRelease) {
  UseFiles();
  AnalyticsQueue& q = AnalyticsQueue::Get();
  q.Enqueue("event_analytics", "First", json::object());
  q.Enqueue("event_analytics", "Held", json::object(), false);
  q.Enqueue("event_analytics", "Last", json::object());
  ASSERT_TRUE(q.Flush(5));
  EXPECT_EQ(q.Pending(), 1u);
  auto names = [this] {
    std::vector<std::string> out;
    for (const json& line : ReadLines(Analytics() / "event_analytics.ndjson")) out.push_back(line["name"]);
    return out;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"First", "Last"}));
  q.Release("event_analytics");
  ASSERT_TRUE(q.Flush(5));
  EXPECT_EQ(q.Pending(), 0u);
  EXPECT_EQ(names(), (std::vector<std::string>{"First", "Last", "Held"}));
}

TEST_F(AnalyticsQueueTest, AnEventWrittenBeforeAKillIsNotWrittenTwice) {
  // Queue three events while nothing can take them, then close (as a killed run would leave it).
  UseCollector("http://127.0.0.1:9/");
  std::vector<std::string> ids;
  for (int i = 0; i < 3; ++i)
    ids.push_back(AnalyticsQueue::Get().Enqueue("event_analytics", "E" + std::to_string(i), json::object()));
  AnalyticsQueue::Get().Reset();
  // The first had reached the file when the run died, before it left the queue.
  fs::create_directories(Analytics());
  std::ofstream(Analytics() / "event_analytics.ndjson")
      << json{{"id", ids[0]}, {"time", "t"}, {"service", "event_analytics"}, {"name", "E0"}, {"params", json::object()}}
             .dump()
      << "\n";
  UseFiles();
  ASSERT_TRUE(AnalyticsQueue::Get().Flush(5));
  const auto lines = ReadLines(Analytics() / "event_analytics.ndjson");
  ASSERT_EQ(lines.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(lines[i]["id"], ids[i]);
  EXPECT_EQ(AnalyticsQueue::Get().Pending(), 0u);
}

TEST_F(AnalyticsQueueTest, AnUnreadableQueueIsMovedAsideAndEventsAreKeptAgain) {
  fs::create_directories(Analytics());
  std::ofstream(Analytics() / "queue.db") << std::string(4096, 'x');
  UseFiles();
  EXPECT_FALSE(AnalyticsQueue::Get().Enqueue("consent", "consent_answer", json::object()).empty());
  ASSERT_TRUE(AnalyticsQueue::Get().Flush(5));
  EXPECT_EQ(ReadLines(Analytics() / "consent.ndjson").size(), 1u);
  EXPECT_TRUE(fs::exists(Analytics() / "queue.db.corrupt"));
  EXPECT_EQ(engine::Log::Count("is unreadable"), 1);
}

// A queue file another run holds (a second game on the same data folder) is not
// damaged: it is left where it is, and this run keeps no events.
TEST_F(AnalyticsQueueTest, AQueueHeldByAnotherRunIsLeftInPlace) {
  fs::create_directories(Analytics());
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((Analytics() / "queue.db").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; CREATE TABLE kept (a);", nullptr, nullptr, nullptr),
            SQLITE_OK);
  UseFiles();
  EXPECT_TRUE(AnalyticsQueue::Get().Enqueue("consent", "consent_answer", json::object()).empty());
  EXPECT_EQ(engine::Log::Count("cannot open the event queue"), 1);
  EXPECT_EQ(engine::Log::Count("is unreadable"), 0);
  EXPECT_FALSE(fs::exists(Analytics() / "queue.db.corrupt"));
  sqlite3_close(other);

  UseFiles();  // the next run, once the other one is gone, uses the same file
  EXPECT_FALSE(AnalyticsQueue::Get().Enqueue("consent", "consent_answer", json::object()).empty());
  ASSERT_TRUE(AnalyticsQueue::Get().Flush(5));
  EXPECT_EQ(ReadLines(Analytics() / "consent.ndjson").size(), 1u);
  AnalyticsQueue::Get().Reset();
  ASSERT_EQ(sqlite3_open((Analytics() / "queue.db").c_str(), &other), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(other, "SELECT count(*) FROM kept", nullptr, nullptr, nullptr), SQLITE_OK)
      << "the other run's file is the one in use";
  sqlite3_close(other);
}

TEST_F(AnalyticsQueueTest, WhileTheCollectorIsDownEventsWaitThenArriveOnceInOrder) {
  const fs::path out = root / "collected";
  int port = 0;
  {
    testing_support::CollectorProcess probe(out.string());
    ASSERT_FALSE(probe.url().empty());
    port = probe.port();
  }  // stopped: the port is known and nothing listens on it
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
  UseCollector(url);
  for (int i = 0; i < 5; ++i)
    AnalyticsQueue::Get().Enqueue("progression_analytics", "Down_" + std::to_string(i), json::object());
  EXPECT_FALSE(AnalyticsQueue::Get().Flush(0.5f)) << "nothing can be delivered";
  EXPECT_EQ(AnalyticsQueue::Get().Pending(), 5u);

  testing_support::CollectorProcess collector(out.string(), port);
  ASSERT_EQ(collector.port(), port);
  for (int i = 0; i < 5; ++i)
    AnalyticsQueue::Get().Enqueue("progression_analytics", "Up_" + std::to_string(i), json::object());
  ASSERT_TRUE(AnalyticsQueue::Get().Flush(10));
  const auto lines = ReadLines(out / "progression_analytics.ndjson");
  ASSERT_EQ(lines.size(), 10u);
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(lines[std::size_t(i)]["name"], (i < 5 ? "Down_" : "Up_") + std::to_string(i % 5));
}

TEST(AnalyticsCollectorTest, RepeatsAreDroppedAndBadBatchesRefused) {
  char pattern[] = "/tmp/rg-collector-XXXXXX";
  const fs::path out = mkdtemp(pattern);
  testing_support::CollectorProcess collector(out.string());
  ASSERT_FALSE(collector.url().empty());
  httplib::Client client("127.0.0.1", collector.port());
  json batch = {{"events",
                 {{{"id", "a-1"},
                   {"time", "t"},
                   {"service", "attribution"},
                   {"name", "ad_revenue"},
                   {"params", {{"revenue", 0.5}}}},
                  {{"id", "a-2"},
                   {"time", "t"},
                   {"service", "attribution"},
                   {"name", "ad_revenue"},
                   {"params", json::object()}}}}};
  auto first = client.Post("/", batch.dump(), "application/json");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, 200);
  EXPECT_EQ(json::parse(first->body)["accepted"], 2);
  auto again = client.Post("/", batch.dump(), "application/json");
  ASSERT_TRUE(again);
  EXPECT_EQ(json::parse(again->body)["duplicates"], 2) << "a batch sent again after a lost reply";
  EXPECT_EQ(ReadLines(out / "attribution.ndjson").size(), 2u);

  struct Bad {
    const char* why;
    std::string body;
  };
  for (const Bad& b : {Bad{"not JSON", "{"}, Bad{"no event list", R"({"e": []})"},
                       Bad{"a service name that would leave the folder",
                           R"({"events": [{"id": "x", "service": "../evil", "name": "n"}]})"},
                       Bad{"an event without an id", R"({"events": [{"service": "consent", "name": "n"}]})"}}) {
    auto r = client.Post("/", b.body, "application/json");
    ASSERT_TRUE(r) << b.why;
    EXPECT_EQ(r->status, 400) << b.why;
  }
  EXPECT_FALSE(fs::exists(out.parent_path() / "evil.ndjson"));
  collector.Stop();

  // A restarted collector still knows the ids it wrote.
  testing_support::CollectorProcess restarted(out.string());
  httplib::Client client2("127.0.0.1", restarted.port());
  auto third = client2.Post("/", batch.dump(), "application/json");
  ASSERT_TRUE(third);
  EXPECT_EQ(json::parse(third->body)["duplicates"], 2);
  EXPECT_EQ(ReadLines(out / "attribution.ndjson").size(), 2u);
  restarted.Stop();
  std::error_code ec;
  fs::remove_all(out, ec);
}

}  // namespace

namespace {

// Runs a test's code in the middle of each frame.
class MidFrame : public engine::Component {
 public:
  std::function<void()> run;
  void Update() override {
    if (run) run();
  }
};

// The queue of a running engine, its collector unreachable so every event stays
// in the database. The queue holds its file for the whole run, so the test reads
// what a process killed at that moment would leave: the file and its log, copied
// aside and opened through a connection of the test's own.
class AnalyticsQueueFramesTest : public testing_support::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    engine::Log::SetStderrLevel(engine::LogLevel::Error);
    char pattern[] = "/tmp/rg-queue-frames-XXXXXX";
    root = mkdtemp(pattern);
    sdk::AnalyticsOptions o;
    o.dataDir = root.string();
    o.url = "http://127.0.0.1:9/";
    o.initialBackoffSeconds = o.maxBackoffSeconds = 60;
    AnalyticsQueue::Get().Configure(o);
    midFrame = Create("MidFrame")->AddComponent<MidFrame>();
  }
  void TearDown() override {
    AnalyticsQueue::Get().Reset();
    EngineFixture::TearDown();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  // name -> ready, of every event in the database now.
  std::map<std::string, int> Stored() {
    const fs::path copy = root / "copy";
    std::error_code ec;
    fs::remove_all(copy, ec);
    fs::create_directories(copy);
    for (const char* file : {"queue.db", "queue.db-wal"})
      if (fs::exists(root / "analytics" / file)) fs::copy_file(root / "analytics" / file, copy / file);
    sqlite3* reader = nullptr;
    EXPECT_EQ(sqlite3_open((copy / "queue.db").c_str(), &reader), SQLITE_OK);
    std::map<std::string, int> out;
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(reader, "SELECT name, ready FROM events", -1, &st, nullptr), SQLITE_OK)
        << sqlite3_errmsg(reader);
    while (sqlite3_step(st) == SQLITE_ROW)
      out[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] = sqlite3_column_int(st, 1);
    sqlite3_finalize(st);
    sqlite3_close(reader);
    return out;
  }
  fs::path root;
  MidFrame* midFrame = nullptr;
};

}  // namespace

// Outside a frame an event is in the database when Enqueue returns; during a
// frame the frame's events and releases are written together when it ends, a
// release covering the held events queued before it and no later one.
TEST_F(AnalyticsQueueFramesTest, EventsOfAFrameAreInTheDatabaseWhenItEndsAndOutsideAFrameAtOnce) {
  AnalyticsQueue& q = AnalyticsQueue::Get();
  ASSERT_FALSE(q.Enqueue("json_events", "HeldBefore", json::object(), false).empty());
  EXPECT_EQ(Stored(), (std::map<std::string, int>{{"HeldBefore", 0}})) << "written at once outside a frame";

  std::map<std::string, int> seenMidFrame;
  midFrame->run = [&] {
    q.Enqueue("event_analytics", "A", json::object());
    q.Enqueue("json_events", "HeldInFrame", json::object(), false);
    q.Enqueue("progression_analytics", "B", json::object());
    q.Release("json_events");
    q.Enqueue("json_events", "HeldAfterRelease", json::object(), false);
    seenMidFrame = Stored();
    midFrame->run = nullptr;
  };
  Frames(1);
  EXPECT_EQ(seenMidFrame, (std::map<std::string, int>{{"HeldBefore", 0}})) << "nothing written in mid-frame";
  EXPECT_EQ(Stored(), (std::map<std::string, int>{
                          {"HeldBefore", 1}, {"A", 1}, {"HeldInFrame", 1}, {"B", 1}, {"HeldAfterRelease", 0}}));

  // A frame that tracks nothing writes nothing; a release outside a frame is written at once.
  Frames(1);
  q.Release("json_events");
  EXPECT_EQ(Stored()["HeldAfterRelease"], 1);
  EXPECT_EQ(q.Pending(), 5u);
}

// A frame lasts from its start to the queue's end-of-frame hook: what the
// main-thread queue's work tracks before the subsystems' frame start is written
// with the rest at the frame's end; what a subsystem after the hook tracks at the
// end of the frame is written at once.
TEST_F(AnalyticsQueueFramesTest, AFrameRunsFromItsStartToTheQueuesEndOfFrame) {
  struct After : engine::Subsystem {
    std::function<void()> end;
    void EndFrame() override {
      if (end) end();
    }
  };
  AnalyticsQueue& q = AnalyticsQueue::Get();
  q.Enqueue("event_analytics", "Opened", json::object());
  Frames(1);  // the queue's end-of-frame hook joins the engine
  After after;
  E().AddSubsystem(&after);

  std::map<std::string, int> seenMidFrame, seenAtEnd;
  engine::MainThreadQueue::Get().Post([&] { q.Enqueue("event_analytics", "FromQueuedWork", json::object()); });
  midFrame->run = [&] {
    seenMidFrame = Stored();
    midFrame->run = nullptr;
  };
  after.end = [&] {
    q.Enqueue("event_analytics", "AfterTheHook", json::object());
    seenAtEnd = Stored();
    after.end = nullptr;
  };
  Frames(1);
  E().RemoveSubsystem(&after);
  EXPECT_EQ(seenMidFrame.count("FromQueuedWork"), 0u) << "waits for the end of its frame";
  EXPECT_EQ(seenAtEnd.count("FromQueuedWork"), 1u);
  EXPECT_EQ(seenAtEnd.count("AfterTheHook"), 1u) << "tracked after the frame's end: written at once";
}

// The events of a frame are written together; one the database refuses (its
// id already taken, here by a row put in by hand) is dropped alone, with an
// error, and the others of its frame are kept.
TEST_F(AnalyticsQueueFramesTest, AnEventTheDatabaseRefusesCostsOnlyItselfNotTheRestOfItsFrame) {
  AnalyticsQueue& q = AnalyticsQueue::Get();
  const std::string opened = q.Enqueue("event_analytics", "Opened", json::object());
  ASSERT_FALSE(opened.empty());
  const std::string install = opened.substr(0, opened.rfind('-'));
  const sdk::AnalyticsOptions options = q.options();
  q.Reset();
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((root / "analytics" / "queue.db").c_str(), &db), SQLITE_OK);
    const std::string sql = "INSERT INTO events VALUES (500, '" + install +
                            "-3', 'event_analytics', 't', 'Squatter', '{}', 1);"
                            "UPDATE sqlite_sequence SET seq=1 WHERE name='events';";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  q.Configure(options);
  engine::Log::ClearLines();
  midFrame->run = [&] {
    for (const char* name : {"Before", "Refused", "After"}) q.Enqueue("event_analytics", name, json::object());
    midFrame->run = nullptr;
  };
  Frames(1);
  EXPECT_EQ(Stored(), (std::map<std::string, int>{{"Opened", 1}, {"Squatter", 1}, {"Before", 1}, {"After", 1}}));
  bool reported = false;
  for (const engine::LogLine& line : engine::Log::Lines())
    reported = reported || line.text.find("cannot queue a event_analytics event") != std::string::npos;
  EXPECT_TRUE(reported);
}

// Events tracked in a frame that has not ended yet are written when the queue closes.
TEST_F(AnalyticsQueueFramesTest, EventsWaitingForTheEndOfAFrameAreWrittenWhenTheQueueCloses) {
  AnalyticsQueue& q = AnalyticsQueue::Get();
  q.Enqueue("event_analytics", "Opened", json::object());
  std::string id;
  midFrame->run = [&] {
    id = q.Enqueue("event_analytics", "Late", json::object());
    q.Reset();  // as a program ending its run from within a frame
    midFrame->run = nullptr;
  };
  Frames(1);
  EXPECT_FALSE(id.empty());
  EXPECT_EQ(Stored().count("Late"), 1u);
}

// The service files stay open between deliveries; one removed or moved away
// while the game runs is made again at its path for the lines that follow.
TEST_F(AnalyticsQueueTest, AServiceFileRemovedOrMovedDuringARunIsMadeAgain) {
  UseFiles();
  const fs::path file = Analytics() / "event_analytics.ndjson";
  AnalyticsQueue::Get().Enqueue("event_analytics", "First", json::object());
  ASSERT_TRUE(AnalyticsQueue::Get().Flush(5));
  fs::rename(file, Analytics() / "event_analytics.ndjson.old");
  AnalyticsQueue::Get().Enqueue("event_analytics", "AfterMove", json::object());
  ASSERT_TRUE(AnalyticsQueue::Get().Flush(5));
  auto lines = ReadLines(file);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["name"], "AfterMove");
  EXPECT_EQ(ReadLines(Analytics() / "event_analytics.ndjson.old").size(), 1u) << "the moved file is left as it was";
  fs::remove(file);
  AnalyticsQueue::Get().Enqueue("event_analytics", "AfterRemoval", json::object());
  ASSERT_TRUE(AnalyticsQueue::Get().Flush(5));
  lines = ReadLines(file);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["name"], "AfterRemoval");
}
