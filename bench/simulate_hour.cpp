// The session simulator over a one-hour session: a win every 40 s, a restart
// every 5 min, the character panel every 7 min, a return from the background
// every 10 min, against a document with the pacing timers on. Measured in CPU
// time of the whole run: the settings object's start-up, 216000 frames of 1/60 s
// and every placement decision.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "BenchSummary.h"
#include "ads/SessionSimulator.h"
#include "platform/engine/Log.h"

namespace {

const char* kDocument = R"({
  "AdIds": {"AcornIds": {"AcornIntersitialId1": "acorn-live-0000000000000007/2000000001",
                         "AcornAppOpenId": "acorn-live-0000000000000007/4000000001"}},
  "AppOpen": {"OnPause_AppOpen": {"AdStatus": true, "AdType": "Acorn"}},
  "Interstitial": {"GameOverHome_Interstitial": {"AdStatus": true, "AdType": "Acorn"},
                   "DirectControlled_Interstitial": {"AdStatus": true, "AdType": "Acorn"}},
  "Rewarded": {"PauseRestart_Rewarded": {"AdStatus": true, "AdType": "Acorn"}},
  "Initial_GearUpTimerWork": {"InitialTimer": true, "InitialDelay_Timer": 60},
  "DelayAds_Work": {"DelayTimer": true, "AdsDelay_Timer": 45},
  "Interstitial_LoadingPanel": {"ShowPanel": true, "Interstitial_AdTimer": 1},
  "Other_Varibles": {"Check_Device_Internet": true, "Min_Total_RAM": 2048, "Available_RAM_Threshold": 300}
})";

std::string HourScript() {
  std::multimap<double, std::string> events;
  for (int t = 5; t < 3600; t += 5) {
    if (t % 40 == 0) events.emplace(t, "win");
    if (t % 300 == 0) events.emplace(t + 0.5, "restart");
    if (t % 420 == 0) events.emplace(t + 0.2, "character-panel");
    if (t % 600 == 0) events.emplace(t + 0.7, "background"), events.emplace(t + 2, "foreground");
  }
  std::string s = "hold-under-ads\n";
  for (const auto& [t, what] : events) s += std::to_string(t) + " " + what + "\n";
  return s + "3600 end\n";
}

int decisions = 0;

void BM_SimulateHour(benchmark::State& state) {
  engine::Log::SetStderrLevel(engine::LogLevel::Error);
  SessionScript script;
  std::string error;
  if (!SessionScript::Parse(HourScript(), "hour", ".", script, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    SessionResult r;
    if (!SessionSimulator::Simulate(kDocument, script, r, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    decisions = int(r.decisions.size());
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_SimulateHour)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  auto r = bench::RunAll(argc, argv);
  const auto it = r.results.find("BM_SimulateHour/iterations:3/process_time");
  const double ms = it == r.results.end() || it->second.error_occurred ? -1 : it->second.GetAdjustedCPUTime();
  std::printf("one simulated hour: %d placement decisions\n", decisions);
  std::printf("simulate-hour-ms: %.1f (goal < 1000)\n", ms);
  return 0;
}
