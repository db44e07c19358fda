// The stand-in flags of the game program and the ad server program, run as
// processes: clear failures on bad input, a headless run whose trace shows a
// test ad closed by a scripted tap and the app sent to the background and back,
// and the ad server answering loads from its profile.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <thread>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "platform/sdk/AdExchange.h"
#include "support/LoopbackProgram.h"

namespace fs = std::filesystem;

namespace {

struct Result {
  int code = -1;
  std::string output;
};

Result RunShell(const std::string& command) {
  Result r;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  while (std::size_t n = fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
  const int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

class SdkProgramsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("rg_sdk_programs_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  Result Game(const std::string& args) {
    return RunShell("timeout 60 " + std::string(RG_GAME_EXE) + " --headless --data-dir " + (dir_ / "data").string() +
                    " " + args);
  }
  std::string Write(const std::string& name, const std::string& text) {
    const fs::path p = dir_ / name;
    std::ofstream(p) << text;
    return p.string();
  }
  std::vector<nlohmann::json> Trace(const std::string& path) {
    std::vector<nlohmann::json> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
  }
  fs::path dir_;
};

TEST_F(SdkProgramsTest, BadStandInFlagsGiveOneClearMessageAndAnError) {
  const std::string badProfile = Write("bad.json", R"({"rules": [{"format": "interstitial", "fill": 1.5}]})");
  struct Row {
    const char* why;
    std::string args;
    std::string message;
  };
  const Row rows[] = {
      {"a profile field out of range", "--ad-profile " + badProfile,
       "ragdoll_game: --ad-profile: " + badProfile + ": rules[0].fill: 1.500000 is outside 0.000000..1.000000"},
      {"a missing profile", "--ad-profile " + (dir_ / "none.json").string(),
       "ragdoll_game: --ad-profile: cannot read the ad profile " + (dir_ / "none.json").string()},
      {"not a web URL", "--ad-server ftp://127.0.0.1/",
       "ragdoll_game: --ad-server: expected an http:// or https:// URL, got \"ftp://127.0.0.1/\""},
      {"an unwritable trace", "--sdk-trace /nonexistent-dir/t.ndjson",
       "ragdoll_game: --sdk-trace: cannot write the trace file /nonexistent-dir/t.ndjson"},
      {"an unknown test ad", "--show-test-ad banner",
       "ragdoll_game: --show-test-ad: expected interstitial, rewarded, app_open, review, debugger or inspector, got "
       "\"banner\""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    Result res = Game(r.args + " --frames 2");
    EXPECT_EQ(res.code, 2);
    EXPECT_EQ(res.output, r.message + "\n");
  }
  Result server = RunShell(std::string("timeout 10 ") + RG_AD_SERVER_EXE + " --profile " + badProfile);
  EXPECT_EQ(server.code, 2);
  EXPECT_EQ(server.output, "ad server: " + badProfile + ": rules[0].fill: 1.500000 is outside 0.000000..1.000000\n");
}

TEST_F(SdkProgramsTest, AHeadlessTestAdClosesByAScriptedTapAndTheAppGoesToTheBackgroundAndBack) {
  // The close button's centre on the default 1280x720 screen, after it appears at 1 s.
  const std::string script = Write("ad.txt", "1.5 down 1224 664\n1.55 up\n2 background\n2.5 foreground\n");
  const std::string profile = Write("p.json", R"({"default": {"latency": 0.2, "closeAfter": 1, "duration": 10}})");
  const std::string trace = (dir_ / "trace.ndjson").string();
  Result res = Game("--frames 200 --show-test-ad interstitial --ad-profile " + profile + " --script " + script +
                    " --sdk-trace " + trace);
  ASSERT_EQ(res.code, 0) << res.output;
  // The game's own ad controller runs beside the preview: it loads ads of its own and, on
  // the return to the foreground, shows its app-open ad. Only shows and their events count here.
  std::vector<std::string> events;
  double closedAt = -1;
  for (const auto& l : Trace(trace)) {
    if (l["network"] != "Acorn") continue;
    const std::string event = l["event"].get<std::string>();
    if (event == "app_state") {
      events.push_back("app_state " + l["state"].get<std::string>());
      continue;
    }
    if (event != "show" && event != "opened" && event != "impression" && event != "paid" && event != "closed") continue;
    events.push_back(l.value("format", "") + " " + event);
    if (event == "closed" && closedAt < 0) closedAt = l["t"].get<double>();
  }
  EXPECT_EQ(events, (std::vector<std::string>{"interstitial show", "interstitial opened", "interstitial impression",
                                              "interstitial paid", "interstitial closed", "app_state Background",
                                              "app_state Foreground", "app_open show", "app_open opened",
                                              "app_open impression", "app_open paid"}));
  EXPECT_NEAR(closedAt, 1.55, 0.02) << "closed by the tap, long before its 10 s";
}

TEST_F(SdkProgramsTest, TheAdServerAnswersLoadsFromItsProfile) {
  const std::string profile = Write("p.json", R"({"default": {"latency": 0, "fill": 0, "error": "NoFill"}})");
  const std::string out = (dir_ / "server.out").string();
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (!std::freopen(out.c_str(), "w", stdout)) _exit(127);
    execl(RG_AD_SERVER_EXE, RG_AD_SERVER_EXE, "--profile", profile.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Stops the server however the test ends.
  struct Stop {
    pid_t pid;
    ~Stop() {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  } stop{pid};
  std::string url;
  for (int i = 0; i < 500 && url.empty(); ++i) {
    std::ifstream in(out);
    std::string line;
    if (std::getline(in, line) && line.rfind("ad server listening on ", 0) == 0) url = line.substr(23);
    else std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_FALSE(url.empty()) << "the server never said where it listens";
  const int port = std::stoi(url.substr(url.rfind(':') + 1));
  httplib::Client client("127.0.0.1", port);
  auto live = client.Get("/load?network=Acorn&format=interstitial&unit=live-unit");
  auto test = client.Get("/load?network=Acorn&format=interstitial&unit=acorn-test-0000000000000001/2000000002");
  ASSERT_TRUE(live && test);
  auto liveDecision = sdk::AdDecision::FromJson(nlohmann::json::parse(live->body));
  auto testDecision = sdk::AdDecision::FromJson(nlohmann::json::parse(test->body));
  ASSERT_TRUE(liveDecision && testDecision);
  EXPECT_FALSE(liveDecision->filled) << "the profile fills nothing";
  EXPECT_EQ(liveDecision->error, sdk::AdErrorCode::NoFill);
  EXPECT_TRUE(testDecision->filled) << "the first network's test units always fill";
}

}  // namespace

namespace {

// Every placement of the built-in document given to the second network, which never
// fills: each mission-won interstitial falls back on the first network, the second
// network's loads back off, and the game plays on.
TEST_F(SdkProgramsTest, WhenTheSecondNetworkNeverFillsTheFirstOneStandsInAndTheGamePlaysOn) {
  Result doc = RunShell(std::string(RG_GAME_EXE) + " --print-default-settings");
  ASSERT_EQ(doc.code, 0);
  std::string text = doc.output;
  int routed = 0;
  for (std::size_t at = 0; (at = text.find("\"AdType\":\"Acorn\"", at)) != std::string::npos; ++routed)
    text.replace(at, 16, "\"AdType\":\"OAK\"");
  ASSERT_GT(routed, 0);
  const std::string document = Write("all_oak.json", text);
  testing_support::LoopbackProgram settings({RG_SETTINGS_SERVER, "--document", document});
  ASSERT_FALSE(settings.url().empty()) << "the settings server started";
  const std::string profile = Write("p.json", R"({"default": {"latency": 0.2, "duration": 1, "closeAfter": 0.5},
                          "rules": [{"network": "OAK", "fill": 0, "error": "NoFill"}]})");
  const std::string trace = (dir_ / "trace.ndjson").string();
  // Paced to the wall clock: the served document arrives over loopback in real
  // time, and a fixed clock running far ahead would play the first missions
  // under the built-in document on a loaded machine.
  Result res = Game("--autoplay 6 --real-pace --remote-settings-url " + settings.url() + " --ad-profile " + profile +
                    " --sdk-trace " + trace + " --log-file " + (dir_ / "game.log").string());
  ASSERT_EQ(res.code, 0) << res.output;
  std::ifstream log(dir_ / "game.log");
  const std::string logText((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(logText.find("Downloading New Remote Values"), std::string::npos) << "the served document is in force";
  ASSERT_EQ(res.code, 0) << res.output;
  EXPECT_NE(res.output.find("autoplay: 6 of 6 mission(s) won"), std::string::npos) << res.output;

  std::vector<double> interstitialLoads;
  int oakShown = 0, asked = 0, fallbacks = 0;
  std::string lastOakReady;
  for (const auto& l : Trace(trace)) {
    const std::string network = l["network"], event = l["event"], format = l.value("format", "");
    if (network == "OAK" && format == "interstitial" && event == "load") interstitialLoads.push_back(l["t"]);
    if (network == "OAK" && event == "displayed") ++oakShown;
    if (network == "OAK" && format == "interstitial" && event == "is_ready") {
      EXPECT_FALSE(l["ready"].get<bool>());
      lastOakReady = l.value("placement", "");
      ++asked;
    }
    // The fallback: the first network shows for the same placement right after the second had none.
    if (network == "Acorn" && format == "interstitial" && event == "show" && !lastOakReady.empty()) {
      EXPECT_EQ(l.value("placement", ""), lastOakReady);
      lastOakReady.clear();
      ++fallbacks;
    }
  }
  EXPECT_EQ(oakShown, 0);
  EXPECT_GE(asked, 5) << "the mission-won interstitial asked the second network";
  EXPECT_EQ(fallbacks, asked) << "and each time the first network showed its own";
  // Retries wait at least 2, 4, 8, ... s (on game time, which stands still under an ad).
  ASSERT_GE(interstitialLoads.size(), 4u);
  for (std::size_t i = 1; i < interstitialLoads.size(); ++i)
    EXPECT_GE(interstitialLoads[i] - interstitialLoads[i - 1],
              std::pow(2.0, double(std::min<std::size_t>(i, 6))) - 0.05)
        << "retry " << i;
}

}  // namespace

namespace {

// Against the ad server on loopback with half the loads unfilled and a tenth timing
// out: the game wins its missions, no ad is shown twice, and every request to the
// exchange ends once, answered or (still waiting at the end) abandoned.
TEST_F(SdkProgramsTest, AgainstAnUnreliableAdServerEveryRequestEndsOnceAndNoAdShowsTwice) {
  // Banners always fill: a failed banner load is retried by the SDK, and retries timed by a loaded
  // machine would shift the seeded draws of the full-screen loads this test is about.
  const std::string profile = Write("p.json", R"({"seed": 11, "default": {"fill": 0.5, "timeout": 0.1, "latency": 0.2,
                                                   "duration": 1, "closeAfter": 0.5},
                                                   "rules": [{"format": "banner", "fill": 1, "timeout": 0},
                                                             {"format": "mrec", "fill": 1, "timeout": 0}]})");
  testing_support::LoopbackProgram server({RG_AD_SERVER_EXE, "--profile", profile});
  ASSERT_FALSE(server.url().empty()) << "the ad server started";
  const std::string trace = (dir_ / "trace.ndjson").string();
  // Paced by the wall clock, as a phone is: a headless frame is much shorter than
  // its 1/60 s, and unpaced the run would end before the server's answers came.
  Result res = Game("--autoplay 6 --real-pace --ad-server " + server.url() + " --sdk-trace " + trace);
  ASSERT_EQ(res.code, 0) << res.output;
  EXPECT_NE(res.output.find("autoplay: 6 of 6 mission(s) won"), std::string::npos) << res.output;

  std::map<long long, int> ends;
  std::set<long long> requests;
  std::map<long long, int> shown;
  int unfilled = 0, filled = 0;
  for (const auto& l : Trace(trace)) {
    const std::string network = l["network"], event = l["event"];
    if (network == "exchange" && event == "request") requests.insert(l["n"].get<long long>());
    if (network == "exchange" && (event == "answer" || event == "abandoned")) ++ends[l["n"].get<long long>()];
    if (network == "exchange" && event == "answer") ++(l["filled"].get<bool>() ? filled : unfilled);
    if ((network == "OAK" && event == "displayed") || (network == "Acorn" && event == "opened"))
      ++shown[l["ad"].get<long long>()];
  }
  ASSERT_FALSE(requests.empty());
  for (long long n : requests) EXPECT_EQ(ends[n], 1) << "request " << n;
  EXPECT_EQ(ends.size(), requests.size()) << "nothing ends that was not asked for";
  for (const auto& [ad, times] : shown) EXPECT_EQ(times, 1) << "ad " << ad;
  EXPECT_GT(unfilled, 0) << "the profile's unfilled loads happened";
  EXPECT_GT(filled, 0) << "and some loads filled";
  EXPECT_FALSE(shown.empty()) << "and some ads showed";
}

}  // namespace
