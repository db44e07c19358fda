// What the window platform adds to a headless frame of the gameplay scene:
// input, UI layout and hit testing, and renderer draw-list building (through a
// backend that only counts), each against a bare engine frame of the same scene
// in the same run.
//
// With a display (run it under xvfb-run for the software rasterizer), it also
// draws real windowed frames of the gameplay scene through the OpenGL backend.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "BenchSummary.h"
#include "app/GameCommands.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/GLBackend.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"

namespace {

class CountingBackend : public render::RenderBackend {
 public:
  void BeginFrame(int, int, engine::Color, engine::Color) override {}
  void SetView(const render::DrawView&) override {}
  void Draw(const render::DrawItem& item) override { vertices += item.vertices ? item.vertices->size() : 0; }
  void EndFrame() override {}
  bool ReadPixels(int&, int&, std::vector<std::uint8_t>&) override { return false; }
  std::size_t vertices = 0;
};

// The gameplay scene "GamePlay Puppet" on mission 5, headless, with or without
// the input and UI subsystems and the renderer (through the counting backend).
std::unique_ptr<engine::Engine> MakeGame(bool withUI, bool withRenderer) {
  auto e = std::make_unique<engine::Engine>();
  e->prefs().SetInt("TempLevelNo", 5);
  e->prefs().SetInt("LevelNo", 5);
  std::unique_ptr<render::Renderer> renderer;
  if (withRenderer) renderer = std::make_unique<render::Renderer>(std::make_unique<CountingBackend>());
  if (withUI) {
    e->AdoptSubsystem(std::make_unique<input::InputSystem>());
    e->AdoptSubsystem(std::make_unique<ui::UISystem>(renderer.get()));
  }
  if (renderer) e->AdoptSubsystem(std::move(renderer));
  e->LoadSceneAsync("GamePlay Puppet");
  e->RunFrames(30);
  return e;
}

void BM_BareFrame(benchmark::State& state) {
  auto e = MakeGame(false, false);
  for (auto _ : state) e->Frame();
}
BENCHMARK(BM_BareFrame);

void BM_HeadlessUIFrame(benchmark::State& state) {
  auto e = MakeGame(true, false);
  for (auto _ : state) e->Frame();
}
BENCHMARK(BM_HeadlessUIFrame);

void BM_DrawnFrame(benchmark::State& state) {
  auto e = MakeGame(true, true);
  for (auto _ : state) e->Frame();
}
BENCHMARK(BM_DrawnFrame);

// The gameplay scene on mission `mission` in a 1280x720 window, drawn by the
// OpenGL backend with the game's UI over it.
struct WindowedGame {
  std::unique_ptr<render::Window> window;
  std::unique_ptr<engine::Engine> engine;
};

WindowedGame OpenWindowedGame(int mission, render::Quality quality) {
  WindowedGame g;
  std::string error;
  g.window = render::Window::Open("window frame benchmark", 1280, 720, error);
  if (!g.window) return g;
  auto backend = render::GLBackend::Create(*g.window, error);
  if (!backend) {
    g.window.reset();
    return g;
  }
  g.engine = std::make_unique<engine::Engine>();
  engine::Engine& e = *g.engine;
  e.prefs().SetInt("TempLevelNo", mission);
  e.prefs().SetInt("LevelNo", mission);
  auto renderer = std::make_unique<render::Renderer>(std::move(backend));
  renderer->SetQuality(quality);
  e.AdoptSubsystem(std::make_unique<input::InputSystem>());
  e.AdoptSubsystem(std::make_unique<ui::UISystem>(renderer.get()));
  e.AdoptSubsystem(std::move(renderer));
  e.LoadSceneAsync("GamePlay Puppet");
  e.RunFrames(30);
  return g;
}

bool HasDisplay() {
  const char* d = std::getenv("DISPLAY");
  return d && *d;
}

void BM_WindowedFrame(benchmark::State& state) {
  if (!HasDisplay()) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  WindowedGame g = OpenWindowedGame(5, render::Quality(state.range(0)));
  if (!g.engine) {
    state.SkipWithError("no OpenGL window");
    return;
  }
  for (auto _ : state) g.engine->Frame();
}
// Arguments: the quality level (0 low, 1 medium, 2 high).
// The machine's load moves the rasterizer's speed: the levels run interleaved,
// three times each, and their medians are compared.
BENCHMARK(BM_WindowedFrame)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1.5)
    ->UseRealTime()
    ->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  engine::Log::SetStderrLevel(engine::LogLevel::Error);
  GameCommands::PrepareAssets();
  std::vector<char*> args(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  auto r = bench::RunAll(int(args.size()), args.data());
  const double bare = r.Nanoseconds("BM_BareFrame");
  const double ui = r.Nanoseconds("BM_HeadlessUIFrame");
  const double drawn = r.Nanoseconds("BM_DrawnFrame");
  std::printf("bare frame of \"GamePlay Puppet\": %.0f ns\n", bare);
  std::printf("input + UI layout and hit test: %.0f ns over the bare frame (x%.2f)\n", ui - bare, ui / bare);
  std::printf("draw-list building: %.0f ns over the UI frame\n", drawn - ui);
  bool ok = bench::Summary("window-platform-us-per-frame", bare > 0 && drawn > 0 ? (drawn - bare) / 1000.0 : -1, false,
                           2000, "%.1f", ", an eighth of a 60 Hz frame");
  // The real frame: the software rasterizer's threads do most of the work, so wall time counts.
  // The median of a quality level's repetitions.
  auto windowedAt = [&](int q) {
    const std::string prefix = "BM_WindowedFrame/" + std::to_string(q) + "/";
    for (const auto& [name, run] : r.results)
      if (name.starts_with(prefix) && name.ends_with("_median")) return r.Nanoseconds(name);
    return -1.0;
  };
  const double low = windowedAt(0);
  if (low > 0) {
    for (int q = 0; q < 3; ++q) {
      const double t = windowedAt(q);
      std::printf("windowed frame, quality %s: %.0f us (x%.2f of low)\n", render::QualityName(render::Quality(q)),
                  t / 1000.0, t / low);
    }
    const double high = windowedAt(2);
    ok &= bench::Summary("windowed-high-over-low", high / low, false, 2, "%.2f",
                         ": shadows and full effects cost at most the frame again");
  } else {
    std::printf(
        "windowed frames not measured (filtered out, or no display: run under xvfb-run -a -s \"-screen 0 "
        "1280x720x24\")\n");
    ok = bench::Summary("windowed-high-over-low", -1, false, 2) && ok;
  }
  return ok ? 0 : 1;
}
