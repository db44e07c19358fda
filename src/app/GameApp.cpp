#include "app/GameApp.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/DemoScene.h"
#include "game/Autoplay.h"
#include "game/GameCommands.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/CommandLine.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/input/InputSystem.h"
#include "platform/input/TouchScript.h"
#include "platform/render/GLBackend.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/render/Window.h"
#include "platform/ui/UISystem.h"

namespace app {

namespace fs = std::filesystem;

namespace {

std::string ParseCount(const std::string& v, long long min, long long& out) {
  char* end = nullptr;
  out = std::strtoll(v.c_str(), &end, 10);
  if (v.empty() || *end || out < min) return "expected a whole number of at least " + std::to_string(min) + ", got \"" + v + "\"";
  return {};
}

// Applies a flag whose value is a text kept in `field`; `missing` is the error for an empty value.
std::function<std::string(GameApp&, const std::string&)> TextFlag(std::string GameApp::*field, const char* missing) {
  return [field, missing](GameApp& a, const std::string& v) {
    a.*field = v;
    return v.empty() ? std::string(missing) : std::string();
  };
}

std::string DefaultDataDir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return (fs::path(x) / "ragdoll-puppet").string();
  if (const char* h = std::getenv("HOME"); h && *h) return (fs::path(h) / ".local/share/ragdoll-puppet").string();
  return "ragdoll-puppet-data";
}

// Makes the folder and proves it writable; an error text, or empty.
std::string PrepareDataDir(const std::string& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir, ec)) return "cannot create the data folder " + dir;
  const fs::path probe = fs::path(dir) / ".write-test";
  {
    std::ofstream out(probe);
    if (!(out << "ok")) return "cannot write to the data folder " + dir;
  }
  fs::remove(probe, ec);
  return {};
}

// When RG_ASSETS is not set, points it at the assets folder beside or above the program.
void FindAssets() {
  if (const char* env = std::getenv("RG_ASSETS"); env && *env) return;
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  for (const fs::path& p : {fs::path("assets"), exe.parent_path() / "assets", exe.parent_path().parent_path() / "assets"})
    if (fs::is_directory(p, ec)) {
      setenv("RG_ASSETS", fs::absolute(p, ec).string().c_str(), 1);
      return;
    }
}

// Window events (and a script's, pushed through the window's own queue) as input.
class WindowInput : public input::InputSource {
 public:
  WindowInput(render::Window& w, input::TouchScript* script) : window_(w), script_(script) {}
  void Poll(double realTime, std::vector<input::InputEvent>& out) override {
    if (script_) {
      std::vector<input::InputEvent> scripted;
      script_->Poll(realTime, scripted);
      for (const auto& e : scripted) {
        if (e.type == input::InputEventType::Axis || e.type == input::InputEventType::Background ||
            e.type == input::InputEventType::Foreground)
          out.push_back(e);
        else
          window_.InjectPointer(e.type == input::InputEventType::PointerDown ? render::WindowEventType::PointerDown
                                : e.type == input::InputEventType::PointerUp ? render::WindowEventType::PointerUp
                                                                             : render::WindowEventType::PointerMove,
                                e.position);
      }
    }
    for (const render::WindowEvent& w : window_.PollEvents()) {
      input::InputEvent e;
      e.position = w.position;
      switch (w.type) {
        case render::WindowEventType::Quit: quit = true; continue;
        case render::WindowEventType::PointerDown: e.type = input::InputEventType::PointerDown; break;
        case render::WindowEventType::PointerUp: e.type = input::InputEventType::PointerUp; break;
        case render::WindowEventType::PointerMove: e.type = input::InputEventType::PointerMove; break;
        case render::WindowEventType::Background: e.type = input::InputEventType::Background; break;
        case render::WindowEventType::Foreground: e.type = input::InputEventType::Foreground; break;
        case render::WindowEventType::KeyDown:
        case render::WindowEventType::KeyUp: {
          const bool down = w.type == render::WindowEventType::KeyDown;
          if (w.key == render::Key::Escape && down) quit = true;
          if (w.key == render::Key::Left || w.key == render::Key::A) left_ = down;
          if (w.key == render::Key::Right || w.key == render::Key::D) right_ = down;
          e.type = input::InputEventType::Axis;
          e.axis = float(int(right_) - int(left_));
          break;
        }
        default: continue;
      }
      out.push_back(e);
    }
  }
  bool quit = false;

 private:
  render::Window& window_;
  input::TouchScript* script_;
  bool left_ = false, right_ = false;
};

}  // namespace

std::vector<Flag>& GameApp::Flags() {
  static std::vector<Flag> flags = {
      {"headless", false, "run without a window; nothing is drawn",
       [](GameApp& a, const std::string&) { a.headless = true; return std::string(); }},
      {"frames", true, "N: run N frames, then exit",
       [](GameApp& a, const std::string& v) {
         long long n;
         auto e = ParseCount(v, 1, n);
         a.frames = int(n);
         return e;
       }},
      {"screenshot", true, "FILE: write a PNG of the last frame", TextFlag(&GameApp::screenshotPath, "expected a file name")},
      {"script", true, "FILE: a touch script (times with down/move/up x y, axis v)", TextFlag(&GameApp::scriptPath, "expected a file name")},
      {"seed", true, "N: seed of the random source",
       [](GameApp& a, const std::string& v) {
         long long n;
         auto e = ParseCount(v, 0, n);
         a.seed = static_cast<unsigned long long>(n);
         return e;
       }},
      {"data-dir", true, "DIR: where the stored settings (settings.db) live", TextFlag(&GameApp::dataDir, "expected a folder")},
      {"scene", true, "NAME: load this registered scene first (e.g. Demo)", TextFlag(&GameApp::sceneOverride, "expected a scene name")},
      {"log-file", true, "FILE: also write the log there", TextFlag(&GameApp::logFile, "expected a file name")},
      {"check-assets", false, "validate every scene and prefab file; non-zero exit with the errors",
       [](GameApp& a, const std::string&) { a.checkAssets = true; return std::string(); }},
      {"autoplay", true, "N: play N missions with their solution tracks (headless), print each win, exit",
       [](GameApp& a, const std::string& v) {
         long long n;
         auto e = ParseCount(v, 1, n);
         a.autoplay = int(n);
         a.headless = true;
         return e;
       }},
  };
  return flags;
}

int GameApp::Fail(int code, const std::string& message) {
  std::fprintf(stderr, "ragdoll_game: %s\n", message.c_str());
  return code;
}

int GameApp::Run(int argc, char** argv) {
  engine::CommandLine cl(argc, argv);
  std::vector<std::string> known{"help"};
  for (const Flag& f : Flags()) known.push_back(f.name);
  if (cl.Has("help")) {
    std::printf("usage: ragdoll_game [flags]\n");
    for (const Flag& f : Flags()) std::printf("  --%-12s %s\n", f.name.c_str(), f.help.c_str());
    return kOk;
  }
  if (auto unknown = cl.Unknown(known); !unknown.empty()) return Fail(kBadArguments, "unknown flag " + unknown.front() + " (see --help)");
  if (!cl.positional().empty()) return Fail(kBadArguments, "unexpected argument \"" + cl.positional().front() + "\" (see --help)");
  for (const Flag& f : Flags()) {
    if (!cl.Has(f.name)) continue;
    const std::string v = cl.Get(f.name);
    if (!f.takesValue && !v.empty()) return Fail(kBadArguments, "--" + f.name + " takes no value");
    if (auto e = f.apply(*this, v); !e.empty()) return Fail(kBadArguments, "--" + f.name + ": " + e);
  }

  if (headless && !screenshotPath.empty()) return Fail(kBadArguments, "--screenshot needs a window (headless runs draw nothing)");
  if (dataDir.empty()) dataDir = DefaultDataDir();
  if (auto e = PrepareDataDir(dataDir); !e.empty()) return Fail(kBadArguments, e);
  std::unique_ptr<input::TouchScript> script;
  if (!scriptPath.empty()) {
    script = std::make_unique<input::TouchScript>();
    std::string error;
    if (!script->LoadFile(scriptPath, error)) return Fail(kBadArguments, error);
  }
  if (!logFile.empty()) {
    std::ofstream probe(logFile, std::ios::app);
    if (!probe) return Fail(kBadArguments, "cannot write the log file " + logFile);
    engine::Log::SetFile(logFile);
  }
  FindAssets();
  if (checkAssets) return GameCommands::CheckAssets(stdout) == 0 ? kOk : kAssetErrors;
  GameCommands::PrepareAssets();
  std::unique_ptr<Autoplay> autoplayer = autoplay > 0 ? GameCommands::MakeAutoplay(autoplay) : nullptr;
  RegisterDemoScene(kDemoScene);
  if (!sceneOverride.empty() && !engine::Engine::HasScene(sceneOverride)) {
    std::string names;
    for (const std::string& n : engine::Engine::SceneNames()) names += (names.empty() ? "" : ", ") + n;
    return Fail(kBadArguments, "--scene: no scene named \"" + sceneOverride + "\" (scenes: " + names + ")");
  }

  // Open the window before the engine, so the first frame already has its size.
  std::unique_ptr<render::Window> window;
  std::unique_ptr<render::RenderBackend> backend;
  if (!headless) {
    std::string error;
    window = render::Window::Open("Ragdoll Puppet", render::Screen::kDefaultWidth, render::Screen::kDefaultHeight, error);
    if (!window) return Fail(kNoWindow, error + " (run with --headless to play without a window)");
    backend = render::GLBackend::Create(*window, error);
    if (!backend) return Fail(kNoWindow, error);
  } else {
    render::Screen::Reset();
  }

  engine::EngineConfig config;
  config.seed = seed;
  config.settingsPath = (fs::path(dataDir) / "settings.db").string();
  int code = kOk;
  {
    engine::Engine e(config);
    std::unique_ptr<WindowInput> windowInput;
    input::InputSource* source = autoplayer ? static_cast<input::InputSource*>(autoplayer.get()) : script.get();
    if (window) {
      windowInput = std::make_unique<WindowInput>(*window, script.get());
      source = windowInput.get();
    }
    auto inputSystem = std::make_unique<input::InputSystem>(source);
    auto renderer = std::make_unique<render::Renderer>(std::move(backend));
    auto uiSystem = std::make_unique<ui::UISystem>(renderer.get());
    render::Renderer* rendererPtr = renderer.get();
    e.AdoptSubsystem(std::move(inputSystem));
    e.AdoptSubsystem(std::move(uiSystem));
    e.AdoptSubsystem(std::move(renderer));
    if (autoplayer) e.AddSubsystem(autoplayer.get());
    audio::AudioSystem::Init(!headless);

    const std::string first = !sceneOverride.empty()                 ? sceneOverride
                              : engine::Engine::HasScene(firstScene) ? firstScene
                                                                     : kDemoScene;
    e.LoadSceneAsync(first);
    engine::Log::Info("first scene: " + first);

    // Fixed frame times whenever the run is bounded, so it plays the same each time.
    const bool fixedClock = headless || frames > 0;
    const int total = frames > 0 ? frames : (headless && !autoplayer ? 600 : -1);
    auto last = std::chrono::steady_clock::now();
    for (int i = 0; total < 0 || i < total; ++i) {
      if (fixedClock) {
        e.Frame();
      } else {
        auto now = std::chrono::steady_clock::now();
        e.Frame(std::chrono::duration<float>(now - last).count());
        last = now;
      }
      if ((windowInput && windowInput->quit) || e.quitRequested()) break;
    }
    // The renderer logs why a screenshot failed.
    if (!screenshotPath.empty() && !rendererPtr->SaveScreenshot(screenshotPath)) code = kScreenshotFailed;
    engine::Log::Info("ran " + std::to_string(e.frameCount()) + " frames");
    if (autoplayer) {
      e.RemoveSubsystem(autoplayer.get());
      if (autoplayer->exitCode() != 0 || !autoplayer->finished()) code = kAutoplayFailed;
    }
  }
  audio::AudioSystem::Shutdown();
  engine::Log::SetFile("");
  return code;
}

}  // namespace app
