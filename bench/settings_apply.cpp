// Parse + apply of the built-in remote settings document, against a plain parse
// of the same text into a JSON tree (the baseline, measured in the same run).
#include <cstdio>

#include <nlohmann/json.hpp>

#include "BenchSummary.h"
#include "ads/AcornAdsController.h"
#include "ads/DeviceRamCheck.h"
#include "ads/OakMediationController.h"
#include "ads/RemoteValues.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace {

void BM_JsonTreeParse(benchmark::State& state) {
  for (auto _ : state) {
    auto doc = nlohmann::json::parse(RemoteValuesParser::kBuiltInDocument);
    benchmark::DoNotOptimize(doc);
  }
}
BENCHMARK(BM_JsonTreeParse);

void BM_OverwriteParse(benchmark::State& state) {
  RemoteValuesLoad tree;
  for (auto _ : state) {
    auto r = RemoteValuesParser::Parse(RemoteValuesParser::kBuiltInDocument, tree);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_OverwriteParse);

// The whole apply step: parse, identifiers into both controllers, timers, RAM gate.
void BM_ParseAndApply(benchmark::State& state) {
  engine::Log::SetStderrLevel(engine::LogLevel::Error);
  engine::Engine e;
  e.BeginBuild();
  engine::Object* o = e.CreateObject("RemoteValues");
  auto* rv = o->AddComponent<RemoteValues>();
  o->AddComponent<DeviceRamCheck>();
  rv->AcornManager = o->AddComponent<AcornAdsController>();
  rv->OAKManager = o->AddComponent<OakMediationController>();
  e.EndBuild();
  e.RunFrames(2);
  for (auto _ : state) rv->GetServerPlacementInfoResponse();
}
BENCHMARK(BM_ParseAndApply)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  auto r = bench::RunAll(argc, argv);
  double apply = r.Nanoseconds("BM_ParseAndApply") / 1e3;
  double tree = r.Nanoseconds("BM_JsonTreeParse") / 1e3;
  std::printf("parse+apply %.1f us; plain JSON tree parse %.1f us\n", apply, tree);
  // Against the parse of the same text in the same run, so the machine's load cancels out.
  return bench::Summary("settings-apply-over-parse", apply > 0 && tree > 0 ? apply / tree : -1, false, 1, "%.2f",
                        ": parse, apply and gates cost no more than a plain parse")
             ? 0
             : 1;
}
