// The host bridge: memory figures, the vibrator's record and device reachability.
#include <gtest/gtest.h>

#include "platform/host/DeviceNetwork.h"
#include "platform/host/HostActivity.h"

namespace {

// Each row gives a report text and either the two figures it must yield or ok = false. Figures
// given in kB come back in bytes, so "MemTotal: 4 kB" becomes 4 * 1024 = 4096. One missing or
// malformed figure empties the whole result, even when the other line is good. The zeros in the
// failing rows are fillers that are not compared.
TEST(HostBridge, MemoryReportParsing) {
  struct Row {
    const char* why;
    const char* text;
    bool ok;
    std::int64_t total, avail;
  };
  const Row rows[] = {
      {"the usual report", "MemTotal:       16318400 kB\nMemFree:  100 kB\nMemAvailable:    8000000 kB\n", true,
       16318400LL * 1024, 8000000LL * 1024},
      {"order does not matter", "MemAvailable: 2 kB\nMemTotal: 4 kB\n", true, 4096, 2048},
      {"no available figure (very old kernels)", "MemTotal: 4 kB\nMemFree: 2 kB\n", false, 0, 0},
      {"not a number", "MemTotal: lots kB\nMemAvailable: 2 kB\n", false, 0, 0},
      {"negative", "MemTotal: -4 kB\nMemAvailable: 2 kB\n", false, 0, 0},
      {"an unknown unit", "MemTotal: 4 MB\nMemAvailable: 2 kB\n", false, 0, 0},
      {"empty", "", false, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    auto info = host::ActivityManager::ParseMeminfo(row.text);
    // The assertion ends the test on a mismatch, so the check below only skips rows that are meant
    // to fail.
    ASSERT_EQ(info.has_value(), row.ok);
    if (info) {
      EXPECT_EQ(info->totalMem, row.total);
      EXPECT_EQ(info->availMem, row.avail);
    }
  }
}

// The figures depend on the machine running the test, so only relations that hold on any host are
// checked.
TEST(HostBridge, ThisHostReportsItsMemory) {
  auto* am = host::HostActivity::Current().GetSystemService<host::ActivityManager>("activity");
  ASSERT_NE(am, nullptr);
  host::MemoryInfo info;
  ASSERT_TRUE(am->getMemoryInfo(info));
  EXPECT_GT(info.totalMem, 0);
  EXPECT_GE(info.totalMem, info.availMem);
}

TEST(HostBridge, VibratorRecordsRequests) {
  auto* v = host::HostActivity::Current().GetSystemService<host::Vibrator>("vibrator");
  ASSERT_NE(v, nullptr);
  // Earlier requests would shift the count and the indexes below, so the record is emptied first,
  // and again at the end.
  v->Clear();
  v->vibrate(50);
  v->vibrate({0, 100, 50, 100}, 1);
  v->vibrate({0, 100}, 5);  // a repeat index outside the pattern plays it once
  v->cancel();
  // Cancelling is recorded as a request of its own, which makes four. The assertion also guards
  // the indexing that follows.
  ASSERT_EQ(v->requests().size(), 4u);
  EXPECT_EQ(v->requests()[0].kind, host::VibrationRequest::Kind::OneShot);
  EXPECT_EQ(v->requests()[0].milliseconds, 50);
  EXPECT_EQ(v->requests()[1].pattern, (std::vector<std::int64_t>{0, 100, 50, 100}));
  EXPECT_EQ(v->requests()[1].repeat, 1);
  // Index 5 lies past the two-entry pattern, so -1 is recorded in its place, while index 1 of the
  // four-entry pattern above is kept as given.
  EXPECT_EQ(v->requests()[2].repeat, -1);
  EXPECT_EQ(v->requests()[3].kind, host::VibrationRequest::Kind::Cancel);
  EXPECT_EQ(host::HostActivity::Current().getSystemService("camera"), nullptr);
  v->Clear();
}

TEST(HostBridge, ReachabilityFromInterfaces) {
  using R = host::NetworkReachability;
  host::NetworkInterface lo{"lo", true, true, true, true};
  host::NetworkInterface wifi{"wlan0", true, true, false, true};
  host::NetworkInterface wifiDown{"wlan0", false, false, false, true};
  host::NetworkInterface noAddress{"eth0", true, true, false, false};
  host::NetworkInterface carrier{"rmnet0", true, true, false, true};
  struct Row {
    const char* why;
    std::vector<host::NetworkInterface> list;
    R expected;
  };
  // In the last row the carrier interface comes first, so picking the first usable entry would
  // fail it.
  const Row rows[] = {
      {"loopback only", {lo}, R::NotReachable},
      {"an interface that is down", {lo, wifiDown}, R::NotReachable},
      {"an interface without an address", {lo, noAddress}, R::NotReachable},
      {"Wi-Fi", {lo, wifi}, R::ReachableViaLocalAreaNetwork},
      {"carrier data", {lo, carrier}, R::ReachableViaCarrierDataNetwork},
      {"Wi-Fi wins over carrier data", {carrier, wifi}, R::ReachableViaLocalAreaNetwork},
  };
  for (const Row& row : rows) EXPECT_EQ(host::DeviceNetwork::Classify(row.list), row.expected) << row.why;

  host::DeviceNetwork::SetOverride(R::ReachableViaCarrierDataNetwork);
  EXPECT_EQ(host::DeviceNetwork::Reachability(), R::ReachableViaCarrierDataNetwork);
  // The override is static and would outlast this test, so it is removed here. The real interfaces
  // differ by machine, so the answer is compared with a classification of the current list.
  host::DeviceNetwork::SetOverride(std::nullopt);
  EXPECT_EQ(host::DeviceNetwork::Reachability(), host::DeviceNetwork::Classify(host::DeviceNetwork::Interfaces()));
}

}  // namespace
