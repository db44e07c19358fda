#pragma once
// Fixtures for the remote settings and the device gates: a scene object carrying
// RemoteValues, the RAM gate and both network controllers (wired before they
// wake), the settings server started on loopback, a memory report file for the
// host bridge, and waits that step frames until a fetch has completed. The
// stand-ins, the host activity, the device's network and the placement record
// are the engine's, so each test's fresh engine brings fresh ones.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "ads/AcornAdsController.h"
#include "ads/DeviceRamCheck.h"
#include "ads/OakMediationController.h"
#include "ads/PlacementDecisions.h"
#include "ads/RemoteValues.h"
#include "platform/host/DeviceNetwork.h"
#include "platform/host/HostActivity.h"
#include "platform/sdk/AcornAds.h"
#include "platform/sdk/AdExchange.h"
#include "platform/sdk/OakSdk.h"
#include "platform/sdk/ReachabilityChecker.h"
#include "platform/sdk/RemoteSettingsService.h"
#include "platform/sdk/ReviewService.h"
#include "platform/sdk/SdkTrace.h"
#include "support/EngineFixture.h"
#include "support/LoopbackProgram.h"

extern char** environ;

namespace testing_support {

// A scratch folder removed at the end of the test.
class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/rg-settings-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  std::string Write(const std::string& name, const std::string& text) const {
    std::ofstream(File(name), std::ios::binary) << text;
    return File(name);
  }

 private:
  std::filesystem::path path_;
};

// The development settings server (src/app/settings_server) serving one document file;
// its first line names the port: "settings server listening on http://127.0.0.1:<port>/".
class SettingsServer : public LoopbackProgram {
 public:
  explicit SettingsServer(const std::string& documentPath)
      : LoopbackProgram({RG_SETTINGS_SERVER, "--document", documentPath}) {}
};

// A memory report in the operating system's format, in megabytes.
inline std::string Meminfo(double totalMB, double availMB) {
  char text[256];
  std::snprintf(text, sizeof text, "MemTotal:       %lld kB\nMemFree:        1000 kB\nMemAvailable:   %lld kB\n",
                (long long)(totalMB * 1024), (long long)(availMB * 1024));
  return text;
}

class SettingsFixture : public EngineFixture {
 protected:
  // The host bridge reads this memory report from now on.
  void SetDeviceMemory(double totalMB, double availMB) {
    host::HostActivity::Current()
        .GetSystemService<host::ActivityManager>("activity")
        ->SetSource(dir.Write("meminfo", Meminfo(totalMB, availMB)));
  }
  void UseSettingsUrl(const std::string& url, float timeout = 2) {
    sdk::RemoteSettingsService::Get().Configure({url, timeout});
  }

  // Builds the settings object; `setup` sets scene values before anything wakes.
  RemoteValues* CreateRemoteValues(const std::function<void(RemoteValues&)>& setup = {}) {
    E().BeginBuild();
    engine::Object* o = Create("RemoteValues");
    auto* rv = o->AddComponent<RemoteValues>();
    gate = o->AddComponent<DeviceRamCheck>();
    acorn = o->AddComponent<AcornAdsController>();
    oak = o->AddComponent<OakMediationController>();
    rv->AcornManager = acorn;
    rv->OAKManager = oak;
    if (setup) setup(*rv);
    E().EndBuild();
    return rv;
  }

  // Steps frames until `count` fetches have completed (bounded to a few seconds of real time).
  bool WaitForFetch(int count = 1) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while (sdk::RemoteSettingsService::Get().completedFetches() < count) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    Frames(1);
    return true;
  }

  TempDir dir;
  DeviceRamCheck* gate = nullptr;
  AcornAdsController* acorn = nullptr;
  OakMediationController* oak = nullptr;
};

}  // namespace testing_support
