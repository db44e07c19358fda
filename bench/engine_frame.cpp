// Cost of one frame: components that tick every frame, components that tick
// nothing, and a large queue of pending delayed calls. The components sit
// eight levels deep, as a puppet's bones do in the game.
#include <algorithm>
#include <cstdio>
#include <memory>

#include "BenchSummary.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace {

constexpr int kObjects = 1000;
constexpr int kPerObject = 3;
constexpr int kDepth = 8;  // the level the components' objects sit at (a root is level 1)

struct Ticking : engine::Component {
  float acc = 0;
  void Update() override { acc += 1.0f; }
};
struct Quiet : engine::Component {};
struct Delayed : engine::Component {
  void Later() {}
  static void Describe(engine::TypeBuilder<Delayed>& t) { t.Operation("Later", &Delayed::Later); }
};

template <class C>
std::unique_ptr<engine::Engine> MakeScene() {
  auto e = std::make_unique<engine::Engine>();
  engine::Object* parent = nullptr;
  for (int level = 1; level < kDepth; ++level) parent = e->CreateObject("Level" + std::to_string(level), parent);
  for (int i = 0; i < kObjects; ++i) {
    auto* o = e->CreateObject("O" + std::to_string(i), parent);
    for (int k = 0; k < kPerObject; ++k) o->AddComponent<C>();
  }
  e->RunFrames(2);  // Start, and components without hooks leave the tick lists
  return e;
}

void BM_EmptyFrame(benchmark::State& state) {
  engine::Engine e;
  e.RunFrames(2);
  for (auto _ : state) e.Frame();
}
BENCHMARK(BM_EmptyFrame);

void BM_FrameTicking(benchmark::State& state) {
  auto e = MakeScene<Ticking>();
  for (auto _ : state) e->Frame();
  state.counters["components"] = kObjects * kPerObject;
}
BENCHMARK(BM_FrameTicking);

void BM_FrameQuiet(benchmark::State& state) {
  auto e = MakeScene<Quiet>();
  for (auto _ : state) e->Frame();
}
BENCHMARK(BM_FrameQuiet);

void BM_FramePendingInvokes(benchmark::State& state) {
  engine::Engine e;
  auto* d = e.CreateObject("D")->AddComponent<Delayed>();
  for (int i = 0; i < 10000; ++i) d->Invoke("Later", 1000.0f + float(i));
  e.RunFrames(2);
  for (auto _ : state) e.Frame();
}
BENCHMARK(BM_FramePendingInvokes);

}  // namespace

int main(int argc, char** argv) {
  engine::Log::SetStderrLevel(engine::LogLevel::Error);
  auto r = bench::RunAll(argc, argv);
  double empty = r.Nanoseconds("BM_EmptyFrame");
  double ticking = r.Nanoseconds("BM_FrameTicking");
  double quiet = r.Nanoseconds("BM_FrameQuiet");
  double invokes = r.Nanoseconds("BM_FramePendingInvokes");
  double n = kObjects * kPerObject;
  std::printf("empty frame: %.0f ns\n", empty);
  std::printf("non-ticking components: %.2f ns per component per frame over the empty frame\n",
              std::max(0.0, (quiet - empty) / n));
  std::printf("10,000 pending delayed calls: %.0f ns per frame over the empty frame\n", std::max(0.0, invokes - empty));
  const bool measured = empty > 0 && ticking > 0;
  return bench::Summary("frame-ns-per-component", measured ? (ticking - empty) / n : -1, false, 50, "%.1f") ? 0 : 1;
}
