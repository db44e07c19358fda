// The cost of a mission switch in gameplay frames of the same run: the
// gameplay scene "GamePlay Puppet" headless, reached from the first scene as in
// the game, each of the 37 missions loaded in turn (the scene is torn down and
// built again for each), the frame holding
// the switch timed against the median frame of play on that mission.
//
//   mission-switch-frames: the median switch frame over the median play frame
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "BenchSummary.h"
#include "app/GameCommands.h"
#include "game/GameManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double TimedFrame(engine::Engine& e) {
  const auto t0 = Clock::now();
  e.Frame();
  return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

}  // namespace

int main() {
  engine::Log::SetStderrLevel(engine::LogLevel::Error);
  GameCommands::PrepareAssets();
  engine::Engine e;
  // Start as the game does, from the first scene: it keeps the remote settings
  // and the ad and analytics services alive, and every mission load then asks
  // them what it would ask them in play.
  e.LoadSceneAsync("Splash");
  for (int f = 0; f < 3000 && e.activeSceneName() != "GamePlay Puppet"; ++f) e.Frame();
  if (e.activeSceneName() != "GamePlay Puppet") {
    std::printf("mission-switch-frames: not measured (the first scene never opened \"GamePlay Puppet\")\n");
    return 1;
  }
  constexpr int kPlayFrames = 60;
  std::vector<double> switches, play;
  int loaded = 0;
  for (int round = 0; round < 2; ++round)
    for (int mission = 0; mission < GameManager::kMissionCount; ++mission) {
      e.prefs().SetInt("TempLevelNo", mission);
      e.LoadSceneAsync("GamePlay Puppet");
      const double us = TimedFrame(e);
      // The first load of the run builds the whole file (it checks every object once).
      if (round > 0 || mission > 0) switches.push_back(us);
      if (GameManager::Instance && GameManager::Instance->levelNo == mission) ++loaded;
      for (int f = 0; f < kPlayFrames; ++f) {
        const double t = TimedFrame(e);
        if (f >= 2) play.push_back(t);  // the mission's first frames start its components
      }
    }
  const double sw = Median(switches), fr = Median(play);
  std::printf(
      "%d mission loads (%d playing the mission asked for): switch frame %.0f us (median, slowest %.0f us), play frame "
      "%.0f us (median)\n",
      int(switches.size()) + 1, loaded, sw,
      switches.empty() ? 0.0 : *std::max_element(switches.begin(), switches.end()), fr);
  if (loaded != 2 * GameManager::kMissionCount) {
    std::printf("mission-switch-frames: not measured (a load did not start the mission asked for)\n");
    return 1;
  }
  return bench::Summary("mission-switch-frames", sw > 0 && fr > 0 ? sw / fr : -1, false, 3, "%.2f") ? 0 : 1;
}
