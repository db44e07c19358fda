#pragma once
// Runs the registered benchmarks with the console reporter and keeps each run's
// results, so a benchmark's main can print its summary line from them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

namespace bench {

class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration || r.aggregate_name == "median") results[r.benchmark_name()] = r;
    ConsoleReporter::ReportRuns(runs);
  }
  // Real time per iteration in nanoseconds, or a counter's value.
  double Nanoseconds(const std::string& name) const {
    auto it = results.find(name);
    return it == results.end()
               ? -1
               : it->second.GetAdjustedRealTime() * (it->second.time_unit == benchmark::kMicrosecond ? 1e3 : 1.0);
  }
  double Counter(const std::string& name, const std::string& counter) const {
    auto it = results.find(name);
    if (it == results.end()) return -1;
    auto c = it->second.counters.find(counter);
    return c == it->second.counters.end() ? -1 : double(c->second);
  }
  std::map<std::string, Run> results;
};

// Prints a summary line "name: figure (goal ≤ goal)" (or ≥ with `atLeast`) and
// returns whether the figure meets its goal. A figure that was not measured (a
// filtered run, a missing display: negative, zero or not a number) prints
// "name: not measured" and fails, so a run that measured nothing cannot pass.
inline bool Summary(const char* name, double figure, bool atLeast, double goal, const char* precision = "%.3f",
                    const char* note = "") {
  if (!(figure > 0) || !std::isfinite(figure)) {
    std::printf("%s: not measured (goal %s %g)\n", name, atLeast ? "\xe2\x89\xa5" : "\xe2\x89\xa4", goal);
    return false;
  }
  std::printf("%s: ", name);
  std::printf(precision, figure);
  std::printf(" (goal %s %g%s)\n", atLeast ? "\xe2\x89\xa5" : "\xe2\x89\xa4", goal, note);
  return atLeast ? figure >= goal : figure <= goal;
}

// Initialises the library, runs everything and returns the reporter.
inline RecordingReporter RunAll(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  return reporter;
}

}  // namespace bench
