// The reachability checker stand-in: probe outcomes against a loopback server and
// status-change notices on the main thread.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/sdk/ReachabilityChecker.h"
#include "support/EngineFixture.h"
#include "support/LoopbackServer.h"
#include "support/StallingServer.h"

namespace {

using sdk::NetStatus;
using sdk::ReachabilityChecker;

class ReachabilityCheckerTest : public testing_support::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    ReachabilityChecker::Get().AddStatusChangedHandler([this](NetStatus s) { notices.push_back(s); });
  }
  // Steps frames until `n` probes have been delivered (bounded).
  void WaitForProbes(int n) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while (ReachabilityChecker::Get().probes() < n && std::chrono::steady_clock::now() < deadline) {
      Frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_GE(ReachabilityChecker::Get().probes(), n);
  }
  std::vector<NetStatus> notices;
};

TEST_F(ReachabilityCheckerTest, ProbeOutcomes) {
  testing_support::LoopbackServer http;
  http.server.Get("/generate", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
  http.server.Get("/portal", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("<html>sign in to the network</html>", "text/html");
  });
  std::string base = http.Start();
  struct Row {
    const char* why;
    std::string url;
    NetStatus expected;
  };
  const Row rows[] = {
      {"the expected empty 204 reply", base + "generate", NetStatus::InternetAvailable},
      {"a login page instead: walled garden", base + "portal", NetStatus::WalledGarden},
      {"nothing listens: no connection", "http://127.0.0.1:1/", NetStatus::NoDnsConnection},
      {"a name that does not resolve", "http://no-such-host.invalid/", NetStatus::NoDnsConnection},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    auto& c = ReachabilityChecker::Get();
    c.Reset();
    notices.clear();
    c.AddStatusChangedHandler([this](NetStatus s) { notices.push_back(s); });
    c.Configure({row.url, 204, "", 60, 2});
    c.StartChecking(true, true);
    EXPECT_EQ(c.status(), NetStatus::PendingCheck);
    WaitForProbes(1);
    EXPECT_EQ(c.status(), row.expected);
    ASSERT_EQ(notices.size(), 1u) << "one notice for the change from pending";
    EXPECT_EQ(notices[0], row.expected);
  }
}

TEST_F(ReachabilityCheckerTest, ProbesRepeatAndNotifyOnlyOnChange) {
  testing_support::LoopbackServer http;
  std::atomic<int> served{0};
  http.server.Get("/", [&](const httplib::Request&, httplib::Response& res) {
    // Up for the first two probes, then a captive page.
    res.status = ++served <= 2 ? 204 : 200;
  });
  ReachabilityChecker::Get().Configure({http.Start(), 204, "", 0.01f, 2});
  ReachabilityChecker::Get().StartChecking(false, true);
  WaitForProbes(4);
  ReachabilityChecker::Get().StopChecking();
  EXPECT_EQ(notices, (std::vector<NetStatus>{NetStatus::InternetAvailable, NetStatus::WalledGarden}));
}

TEST_F(ReachabilityCheckerTest, StoppingAbandonsAStalledProbe) {
  testing_support::StallingServer stalling;
  ReachabilityChecker::Get().Configure({stalling.Start(), 204, "", 60, 60});
  ReachabilityChecker::Get().StartChecking(false, true);
  ASSERT_TRUE(stalling.WaitForRequest());
  ReachabilityChecker::Get().StopChecking();
  EXPECT_FALSE(stalling.answered()) << "StopChecking returned without waiting for the server";
  EXPECT_FALSE(ReachabilityChecker::Get().checking());
  Frames(2);
  EXPECT_TRUE(notices.empty()) << "an abandoned probe reports nothing";
}

TEST_F(ReachabilityCheckerTest, WithoutUrlTheConnectionIsTakenAsAvailable) {
  ReachabilityChecker::Get().StartChecking(false, true);
  EXPECT_TRUE(notices.empty());
  Frames(1);
  EXPECT_EQ(ReachabilityChecker::Get().status(), NetStatus::InternetAvailable);
}

}  // namespace
