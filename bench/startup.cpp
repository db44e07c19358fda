// Headless start-up: the game is started (--headless --frames 1) and reports,
// on the monotonic clock this launcher read just before starting it, when its
// `main` was entered and when its first frame was done. Prints the median of
// the runs and the summary line
//   startup-ms: first frame after process start (goal ≤ 150), main entry beside it.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSummary.h"

extern char** environ;

namespace {
namespace fs = std::filesystem;

std::string g_game;

struct Startup {
  double mainMs = -1, firstFrameMs = -1;
};

// One run of the game; negative figures when it did not report.
Startup RunOnce(const fs::path& dataDir) {
  int out[2];
  if (pipe(out) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<std::string> args = {g_game, "--headless", "--frames", "1", "--data-dir", dataDir.string()};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = {"RG_STARTUP_REPORT=1"};
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, g_game.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string text;
  char buf[4096];
  for (ssize_t n; rc == 0 && (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, std::size_t(n));
  close(out[0]);
  if (rc != 0) return {};
  int status = 0;
  waitpid(pid, &status, 0);
  long long mainNs = 0, frameNs = 0;
  const auto at = text.find("startup: main entry ");
  if (at == std::string::npos ||
      std::sscanf(text.c_str() + at, "startup: main entry %lld ns, first frame %lld ns", &mainNs, &frameNs) != 2)
    return {};
  const long long startNs = std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count();
  return {double(mainNs - startNs) / 1e6, double(frameNs - startNs) / 1e6};
}

void BM_HeadlessStartup(benchmark::State& state) {
  const fs::path dataDir = fs::temp_directory_path() / ("rg-startup-" + std::to_string(getpid()));
  double mainMs = 0;
  int runs = 0;
  for (auto _ : state) {
    fs::remove_all(dataDir);
    fs::create_directories(dataDir);
    Startup s = RunOnce(dataDir);
    if (s.firstFrameMs <= 0) {
      state.SkipWithError("the game did not report its start-up");
      break;
    }
    state.SetIterationTime(s.firstFrameMs / 1e3);
    mainMs += s.mainMs;
    ++runs;
  }
  fs::remove_all(dataDir);
  if (runs > 0) state.counters["main_entry_ms"] = mainMs / runs;
}
BENCHMARK(BM_HeadlessStartup)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  g_game = (fs::path(argv[0]).parent_path().parent_path() / "ragdoll_game").string();
  if (!fs::exists(g_game)) {
    std::printf("startup-ms: not measured (%s not built)\n", g_game.c_str());
    return 1;
  }
  bench::RecordingReporter r = bench::RunAll(argc, argv);
  // The median over the repetitions (times are in milliseconds: the benchmark's unit).
  double firstFrame = -1, mainEntry = -1;
  for (const auto& [name, run] : r.results)
    if (name.starts_with("BM_HeadlessStartup") && name.ends_with("_median") && !run.error_occurred) {
      firstFrame = run.GetAdjustedRealTime();
      auto c = run.counters.find("main_entry_ms");
      if (c != run.counters.end()) mainEntry = double(c->second);
    }
  std::printf(
      "headless start-up (--frames 1), median of 3 rounds of 5: first frame %.1f ms after process start, main entered "
      "at %.1f ms\n",
      firstFrame, mainEntry);
  char note[96];
  std::snprintf(note, sizeof note, "; main entry %.1f ms", mainEntry);
  return bench::Summary("startup-ms", firstFrame, false, 150, "%.1f", note) ? 0 : 1;
}
