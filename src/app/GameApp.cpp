/*
 * Turns a command line into one complete run of the game and an exit code. One table of flags,
 * whose functions check a value and store it in the app object, serves both the parsing and the
 * help text. Run settles arguments and input files first, then opens the window, builds the engine
 * with its input, UI and render subsystems, loads the first scene and steps frames until a frame
 * limit or a quit request. Screenshots and reports are made while the engine still exists; audio
 * and the log file are closed after it is gone.
 */
#include "app/GameApp.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <thread>

#include "ads/PlacementInspector.h"
#include "ads/SessionScript.h"
#include "app/Autoplay.h"
#include "app/DemoScene.h"
#include "app/GameCommands.h"
#include "app/HintRecorder.h"
#include "app/ScriptedPlayer.h"
#include "game/GameManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/AssetService.h"
#include "platform/engine/CommandLine.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/input/InputSystem.h"
#include "platform/input/TouchScript.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/GLBackend.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/render/Window.h"
#include "platform/sdk/AdExchange.h"
#include "platform/sdk/AdProfile.h"
#include "platform/sdk/OakMediationDebugger.h"
#include "platform/ui/UISystem.h"
#include "platform/ui/WindowInput.h"
#include "ragdoll/KitCharacterController.h"

namespace app {

namespace {
// Written by NoteMainEntry and read by ReportStartup. If NoteMainEntry was not called it stays at
// the clock's epoch and the report prints 0 for the main entry.
std::chrono::steady_clock::time_point g_mainEntry;

// A count from the steady clock's own epoch, so a value means something only beside other readings
// of the same clock.
std::int64_t Nanoseconds(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// Run calls this once frame 0 has returned, so the time taken here marks the end of the first
// frame. The variable only has to exist; an empty value turns the report on as well.
void ReportStartup() {
  if (!std::getenv("RG_STARTUP_REPORT")) return;
  const auto firstFrame = std::chrono::steady_clock::now();
  std::fprintf(stderr, "startup: main entry %lld ns, first frame %lld ns\n",
               static_cast<long long>(Nanoseconds(g_mainEntry)), static_cast<long long>(Nanoseconds(firstFrame)));
}

// With RG_CPU_REPORT set, the run measures Bullet's steps and prints, at its
// end, its game time beside the CPU time of the whole process (every thread,
// start-up included) and of Bullet's steps inside it.
bool CpuReportWanted() { return std::getenv("RG_CPU_REPORT") != nullptr; }

// Process time is user plus system time, each in whole seconds plus microseconds: 1 s 250000 us of
// user time and 0 s 500000 us of system time give 1.75 s. It reads the engine's game time, so it
// has to run before the engine is destroyed.
void ReportCpu(const engine::Engine& e) {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  const double process =
      double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + 1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
  std::fprintf(stderr, "cpu: game time %.6f s, process %.6f s, physics steps %.6f s\n", e.gameTime(), process,
               physics::PhysicsWorld::steppingCpuSeconds());
}
}  // namespace

void GameApp::NoteMainEntry() { g_mainEntry = std::chrono::steady_clock::now(); }

namespace fs = std::filesystem;

namespace {

// A whole number from `min` to `max` in `out`; an error text naming the range, or empty.
// Only digits are taken: no sign, no spaces, nothing after them.
template <class T>
std::string ParseWhole(const std::string& v, T min, T max, T& out) {
  const std::string range = "expected a whole number from " + std::to_string(min) + " to " + std::to_string(max);
  const bool digits = !v.empty() && v.find_first_not_of("0123456789") == std::string::npos;
  unsigned long long n = 0;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  // When the number overflows, from_chars still moves past all its digits, so an overlong number
  // passes this test and gets the out-of-range text below. "12a" stops at the "a" and is refused
  // here.
  if (!digits || ec == std::errc::invalid_argument || end != v.data() + v.size()) return range + ", got \"" + v + "\"";
  // The comparison is made in the widest type, before narrowing: 4294967297 for an int is refused
  // instead of wrapping to 1. `min` must not be negative, as the cast would turn it into a huge
  // number.
  if (ec == std::errc::result_out_of_range || n < static_cast<unsigned long long>(min) ||
      n > static_cast<unsigned long long>(max))
    return range + ", got " + v + " (out of range)";
  // `out` is written only on success, so after an error the caller's field keeps its earlier
  // value.
  out = static_cast<T>(n);
  return {};
}

// Applies a flag whose value is a whole number from `min` to `max` kept in `field`.
template <class T>
std::function<std::string(GameApp&, const std::string&)> WholeFlag(T GameApp::*field, T min, T max) {
  // The member pointer and the bounds are captured by value, so the returned function can live in
  // the static flag table after this call has returned.
  return [field, min, max](GameApp& a, const std::string& v) { return ParseWhole(v, min, max, a.*field); };
}

// Applies a flag whose value is a text kept in `field`; `missing` is the error for an empty value.
std::function<std::string(GameApp&, const std::string&)> TextFlag(std::string GameApp::*field, const char* missing) {
  // The field is written even when the value is empty; the error text returned with it makes Run
  // stop before the field is used.
  return [field, missing](GameApp& a, const std::string& v) {
    a.*field = v;
    return v.empty() ? std::string(missing) : std::string();
  };
}

// A variable that is set but empty counts as unset. With neither variable the folder is a relative
// path, so it depends on where the program was started.
std::string DefaultDataDir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return (fs::path(x) / "ragdoll-puppet").string();
  if (const char* h = std::getenv("HOME"); h && *h) return (fs::path(h) / ".local/share/ragdoll-puppet").string();
  return "ragdoll-puppet-data";
}

// Makes the folder and proves it writable; an error text, or empty.
std::string PrepareDataDir(const std::string& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  // The result of create_directories is not used, since it also returns false for a folder that
  // already exists. Whether a folder is there afterwards is what counts.
  if (!fs::is_directory(dir, ec)) return "cannot create the data folder " + dir;
  const fs::path probe = fs::path(dir) / ".write-test";
  {
    // The inner block closes the probe before it is removed. A failed open leaves the stream in a
    // failed state, so testing the write also catches a file that could not be created.
    std::ofstream out(probe);
    if (!(out << "ok")) return "cannot write to the data folder " + dir;
  }
  // A probe that cannot be removed is not an error; the next run overwrites it.
  fs::remove(probe, ec);
  return {};
}

// True when a window can be shown: an X or Wayland display, or a video driver the
// user chose (SDL_VIDEODRIVER, e.g. offscreen). Without one, SDL would fall back to
// an offscreen driver and the game would run where nobody sees it.
bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
    if (const char* v = std::getenv(name); v && *v) return true;
  return false;
}

// Roots the program's asset service at --assets, when given; otherwise the
// service finds the assets folder itself (beside or above the program, else the
// source tree it was built from). An error text, or empty.
std::string ChooseAssets(const std::string& dir) {
  if (dir.empty()) return {};
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return "--assets: no folder " + dir;
  // Made absolute so that a later change of working directory does not move the root. The
  // normalising works on the text alone, turning "a/../b" into "b" without looking at links on the
  // disk.
  engine::AssetService::SetDefaultRoot(fs::absolute(dir, ec).lexically_normal());
  return {};
}

}  // namespace

// The table is built on the first call, and a reference to that one table is returned, so an entry
// added before Run is both parsed and listed in the help. Run applies the flags in table order,
// not in the order typed. An entry's function returns an error text, or an empty string once the
// value is accepted.
std::vector<Flag>& GameApp::Flags() {
  constexpr int kMostInt = std::numeric_limits<int>::max();
  static std::vector<Flag> flags = {
      {"headless", false, "run without a window: nothing is drawn, the clock is fixed",
       [](GameApp& a, const std::string&) {
         a.headless = true;
         return std::string();
       }},
      {"frames", true, "run N frames, then exit (headless default: 600)", WholeFlag(&GameApp::frames, 1, kMostInt),
       "N"},
      {"real-pace", false,
       "with the fixed clock, let no frame start before the wall clock reaches it, so outside services (an ad "
       "server, the settings server) answer within the game time they would take on a phone",
       [](GameApp& a, const std::string&) {
         a.realPace = true;
         return std::string();
       }},
      {"screenshot", true, "write a PNG of the last frame (needs a window; works under xvfb-run)",
       TextFlag(&GameApp::screenshotPath, "expected a file name"), "FILE"},
      {"contact-sheet", true,
       "write every mission's opening frame into one PNG grid with its number and goal line, then exit (needs a "
       "window; works under xvfb-run)",
       TextFlag(&GameApp::contactSheetPath, "expected a file name"), "FILE"},
      {"character-sheet", true,
       "write the six characters of the carousel side by side on their showcase stage into one PNG with their names, "
       "then exit (needs a window; works under xvfb-run)",
       TextFlag(&GameApp::characterSheetPath, "expected a file name"), "FILE"},
      {"window", true, "open the window at W x H pixels (default 1280x720), e.g. 1080x2340 for a portrait phone",
       [](GameApp& a, const std::string& v) {
         // The fourth conversion is there to fail: "1080x2340" fills exactly three, "1080x2340p"
         // fills four and "1080" only one, so trailing text and a missing height are both refused.
         int w = 0, h = 0;
         char x = 0, rest = 0;
         if (std::sscanf(v.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || (x != 'x' && x != 'X') || w < 1 || h < 1 ||
             w > 16384 || h > 16384)
           return std::string("expected WIDTHxHEIGHT in pixels, e.g. 1080x2340");
         a.windowWidth = w;
         a.windowHeight = h;
         return std::string();
       },
       "WxH"},
      {"script", true,
       "drive the game with a touch script: lines \"SECONDS down|move X Y\", \"SECONDS up [X Y]\", "
       "\"SECONDS axis V\", \"SECONDS background|foreground\"; pixels from the bottom-left, seconds from the start; "
       "and the player's commands, played through the game's own flow and buttons: win (the mission's quota dies), "
       "restart (SETTINGS, then restart), character-panel (CHARACTERS), rewarded Hint (HINT), rewarded TryCarVideo "
       "(the reward screen's CLAIM), press OPERATION (the shown button that calls it), ram TOTAL FREE (the device's "
       "memory in MB), offline, online, remove-ads 0|1 (the stored purchase); a button under an ad takes no press",
       TextFlag(&GameApp::scriptPath, "expected a file name"), "FILE"},
      {"seed", true, "seed of the random source (default 1)",
       WholeFlag(&GameApp::seed, 0ull, std::numeric_limits<unsigned long long>::max()), "N"},
      {"data-dir", true, "where the stored settings (settings.db) live",
       TextFlag(&GameApp::dataDir, "expected a folder"), "DIR"},
      {"assets", true,
       "the folder of the content files (default: the assets folder beside or above the program, else the "
       "source tree's)",
       TextFlag(&GameApp::assetsDir, "expected a folder"), "DIR"},
      {"mission", true,
       "play mission N (0 to 36; 0 to 39 with --scene GamePlay), as if the N before it were won "
       "(the label shows LEVEL N+1); stored, so later runs go on from it",
       WholeFlag(&GameApp::mission, 0, KitCharacterController::kMissionCount - 1), "N"},
      {"character", true, "play with character N (0 to 5); stored as the chosen one",
       WholeFlag(&GameApp::character, 0, kCharacters - 1), "N"},
      {"quality", true,
       "how much of the look is drawn: low (no shadows, thinner effects), medium, high (default: high)",
       [](GameApp& a, const std::string& v) {
         // Parsed here only to check the name. The text is what is kept, and Run parses it again
         // once there is a renderer to give it to.
         render::Quality q;
         a.quality = v;
         return render::ParseQuality(v, q) ? std::string() : "expected low, medium or high, got \"" + v + "\"";
       },
       "LEVEL"},
      {"scene", true, "load this registered scene first (e.g. Demo)",
       TextFlag(&GameApp::sceneOverride, "expected a scene name"), "NAME"},
      {"log-file", true, "also write the log there (appended)", TextFlag(&GameApp::logFile, "expected a file name"),
       "FILE"},
      {"check-assets", false, "validate every scene and prefab file, print the errors, exit (5 on errors)",
       [](GameApp& a, const std::string&) {
         a.checkAssets = true;
         return std::string();
       }},
      {"autoplay", true,
       "play N missions headless with their solution tracks, print each win, exit (6 on a failure); with "
       "--screenshot they play in a window and the last frame is written",
       [](GameApp& a, const std::string& v) { return ParseWhole(v, 1, kMostInt, a.autoplay); }, "N"},
      {"record-hints", true,
       "play the missions headless with their solution tracks and record their hint clips into the assets (all, or one "
       "mission 0 to 36), then exit (6 when one does not win)",
       [](GameApp& a, const std::string& v) {
         // Recording implies headless. A number is parsed only to check its range; the original
         // text goes on to the recorder, which is why `m` is not used afterwards.
         a.headless = true;
         a.recordHints = v;
         if (v == "all") return std::string();
         int m = 0;
         return ParseWhole(v, 0, GameManager::kMissionCount - 1, m);
       },
       "all|N"},
  };
  return flags;
}

// Works in two passes: the rows are collected first, so that the widest left part is known, then
// each is printed with its help wrapped under one column. The window keys and exit codes go
// through the same wrapping with fixed columns of their own.
std::string GameApp::HelpText() {
  constexpr std::size_t kWidth = 80, kMostLeft = 30;
  auto valueName = [](const Flag& f) -> std::string {
    if (!f.takesValue) return {};
    if (!f.valueName.empty()) return f.valueName;
    auto endsWith = [&](const char* tail) { return f.name.size() >= std::strlen(tail) && f.name.ends_with(tail); };
    // A flag that names no value gets a placeholder from the end of its name: one ending in "-dir"
    // shows DIR, and one with none of these endings shows VALUE.
    return endsWith("-url") ? "URL" : endsWith("-file") ? "FILE" : endsWith("-dir") ? "DIR" : "VALUE";
  };
  std::vector<std::pair<std::string, std::string>> rows;
  for (const Flag& f : Flags()) {
    const std::string v = valueName(f);
    rows.push_back({"--" + f.name + (v.empty() ? "" : " " + v), f.help});
  }
  rows.push_back({"-h, --help", "print this help and exit"});
  std::size_t column = 0;
  // Left parts over 30 characters do not widen the column; their help starts on the next line
  // instead. With the flags of this table the widest is "--character-sheet FILE" at 22, which puts
  // the help at column 26.
  for (const auto& [left, help] : rows)
    if (left.size() <= kMostLeft) column = std::max(column, left.size());
  column += 4;  // two spaces before the flag, two after

  // Left part, then the help wrapped at kWidth under its column; a left part
  // wider than the column puts the help on the next line.
  std::string out;
  auto row = [&](const std::string& left, const std::string& help, std::size_t indent) {
    std::string line = "  " + left;
    // At least two spaces must separate the flag from its help. With an indent of 26, a left part
    // of 22 just fits (2 + 22 + 2) and one of 23 gets a line to itself.
    if (line.size() + 2 > indent) {
      out += line + "\n";
      line.clear();
    }
    // Pads the flag out to the help column, or makes a blank indent when the flag was just printed
    // on its own line.
    line.resize(indent, ' ');
    std::istringstream words(help);
    bool first = true;
    for (std::string w; words >> w; first = false) {
      // A line may be exactly 80 characters long. Setting `first` again after a wrap leaves out
      // the space before the next word, and a word too long for the width is put on its own line
      // uncut.
      if (!first && line.size() + 1 + w.size() > kWidth) {
        out += line + "\n";
        line.assign(indent, ' ');
        first = true;
      }
      line += (first ? "" : " ") + w;
    }
    out += line + "\n";
  };

  out +=
      "usage: ragdoll_game [flags]\n"
      "Plays the game in a window, or without one with --headless or --autoplay.\n"
      "A flag's value follows it (--frames 600) or joins it (--frames=600).\n\nFlags:\n";
  for (const auto& [left, help] : rows) row(left, help, column);
  out += "\nWindow keys:\n";
  row("mouse", "the finger: press on a puppet, drag, release to throw", 22);
  row("Left or A", "horizontal axis -1 while held", 22);
  row("Right or D", "horizontal axis +1 while held", 22);
  row("Esc", "quit (as closing the window does)", 22);
  row("F9", "open or close the mediation debugger (both ad networks, their units, the last ad decisions)", 22);
  row("F10",
      "open or close the placement inspector (the settings in force, gates, pacing timers, each placement's last "
      "decision)",
      22);
  out +=
      "\nClock: headless runs, and every run with --frames, advance a fixed 1/60 s\n"
      "per frame whatever the wall clock (physics in 0.02 s steps); with the seeded\n"
      "random source (--seed), the same flags and script play the same run. A\n"
      "windowed run without --frames follows the wall clock. Script times count on\n"
      "this clock from the start of the run.\n";
  out +=
      "\nNo display: without DISPLAY or WAYLAND_DISPLAY (and no SDL_VIDEODRIVER), a run\n"
      "that needs a window exits with code 3; add --headless, or use a virtual\n"
      "display: xvfb-run -a ragdoll_game --frames 600 --screenshot shot.png\n";
  out += "\nExit codes:\n";
  row("0", "done", 6);
  row("2", "a bad flag, value or input file (one message on standard error)", 6);
  row("3", "no window could be opened (no display)", 6);
  row("4", "the screenshot or the contact sheet could not be written", 6);
  row("5", "--check-assets found errors", 6);
  row("6", "--autoplay did not win every mission", 6);
  out += "\nThe formats of the files the flags take are described in README.md.\n";
  return out;
}

// Returns the code it was given, so that a caller can print the message and leave in one
// statement.
int GameApp::Fail(int code, const std::string& message) {
  std::fprintf(stderr, "ragdoll_game: %s\n", message.c_str());
  return code;
}

// Each check returns at once, so a bad command line gives a single message, and the order of the
// checks decides which one. Flag values land in this object's fields, and several later steps
// change those fields again (headless, frames, seed, dataDir).
int GameApp::Run(int argc, char** argv) {
  engine::CommandLine cl(argc, argv);
  // "help" is not in the flag table, so it is added by hand here and handled separately below.
  std::vector<std::string> known{"help"};
  for (const Flag& f : Flags()) known.push_back(f.name);
  if (auto unknown = cl.Unknown(known); !unknown.empty())
    return Fail(kBadArguments, "unknown flag " + unknown.front() + " (see --help)");
  if (!cl.positional().empty())
    return Fail(kBadArguments, "unexpected argument \"" + cl.positional().front() + "\" (see --help)");
  if (!cl.repeated().empty()) return Fail(kBadArguments, cl.repeated().front() + " is given more than once");
  if (cl.Has("help") && !cl.Get("help").empty()) return Fail(kBadArguments, "--help takes no value");
  // The first value that is refused ends the run. A rule that joins two flags, such as --mission
  // with --scene, has to wait until after this loop, when both fields are set.
  for (const Flag& f : Flags()) {
    if (!cl.Has(f.name)) continue;
    const std::string v = cl.Get(f.name);
    if (!f.takesValue && !v.empty()) return Fail(kBadArguments, "--" + f.name + " takes no value, got \"" + v + "\"");
    if (auto e = f.apply(*this, v); !e.empty()) return Fail(kBadArguments, "--" + f.name + ": " + e);
  }
  // Missions 37 to 39 exist only in the kit characters' scene.
  if (mission >= GameManager::kMissionCount && sceneOverride != KitCharacterController::kSceneName)
    return Fail(kBadArguments, "--mission: expected a whole number from 0 to " +
                                   std::to_string(GameManager::kMissionCount - 1) + ", got " + std::to_string(mission) +
                                   " (out of range)");
  // Answered only after the other flags were applied, so "--help --frames 0" reports the bad frame
  // count instead of printing the help.
  if (cl.Has("help")) {
    std::fputs(HelpText().c_str(), stdout);
    return kOk;
  }
  if (auto e = ChooseAssets(assetsDir); !e.empty()) return Fail(kBadArguments, e);
  // When set, this replaces the whole game run and supplies the exit code. By now the flags are
  // applied and the asset root is chosen, but the data folder, the window and the engine have not
  // been touched.
  if (action) return action();

  // The tracks play headless, unless a screenshot of them is asked for.
  if (autoplay > 0 && screenshotPath.empty()) headless = true;
  if (headless && !screenshotPath.empty())
    return Fail(kBadArguments, "--screenshot needs a window (headless runs draw nothing)");
  // Autoplay may just have switched headless on, so --autoplay with --contact-sheet and no
  // --screenshot is refused here as well.
  if (headless && !contactSheetPath.empty())
    return Fail(kBadArguments, "--contact-sheet needs a window (headless runs draw nothing)");
  if (headless && !characterSheetPath.empty())
    return Fail(kBadArguments, "--character-sheet needs a window (headless runs draw nothing)");
  if (dataDir.empty()) dataDir = DefaultDataDir();
  // Headless runs need the folder too, since the engine keeps its settings.db there.
  if (auto e = PrepareDataDir(dataDir); !e.empty()) return Fail(kBadArguments, e);
  // Owned here, outside the engine's block, because the input system gets only a plain pointer to
  // it and may use it for as long as the engine lives.
  std::unique_ptr<input::TouchScript> script;
  if (!scriptPath.empty()) {
    script = std::make_unique<input::TouchScript>();
    std::string error;
    if (!script->LoadFile(scriptPath, error)) return Fail(kBadArguments, error);
  }
  // A session script plays in the game as a touch script of its events, headless
  // on the fixed clock, for as long as the session lasts.
  bool holdUnderAds = false;
  if (!sessionPath.empty()) {
    if (script) return Fail(kBadArguments, "--session and --script: give one of them");
    if (autoplay > 0) return Fail(kBadArguments, "--session and --autoplay: give one of them");
    SessionScript session;
    std::string error;
    if (!SessionScript::Load(sessionPath, session, error)) return Fail(kBadArguments, "--session: " + error);
    // From here on a session is an ordinary touch script, so the rest of Run does not tell the two
    // apart.
    script = std::make_unique<input::TouchScript>();
    if (!ScriptedPlayer::FromSession(session, sessionPath, *script, error))
      return Fail(kBadArguments, "--session: " + error);
    if (!session.profilePath.empty()) {
      auto profile = sdk::AdProfile::LoadFile(session.profilePath, error);
      if (!profile) return Fail(kBadArguments, "--session: " + error);
      sdk::AdExchange::Get().SetProfile(std::move(*profile));
    }
    // The session's seed replaces the one from --seed, while its length is used only when --frames
    // was not given.
    seed = session.seed;
    holdUnderAds = session.holdUnderAds;
    if (screenshotPath.empty()) headless = true;
    // Rounds up to whole frames at 60 per second: 10.01 s is 600.6 and becomes 601. The small
    // subtraction keeps a product that rounding left just above 600 from turning into 601.
    if (frames <= 0) frames = int(std::ceil(session.Length() * 60 - 1e-6));
  }
  if (!logFile.empty()) {
    // Opened for appending, so the test creates a missing file but does not empty an existing log.
    std::ofstream probe(logFile, std::ios::app);
    if (!probe) return Fail(kBadArguments, "cannot write the log file " + logFile);
    engine::Log::SetFile(logFile);
  }
  // Input files are checked first, so a bad one is reported the same way with or without a display.
  if (!headless && !checkAssets && !HasDisplay())
    return Fail(kNoWindow,
                "no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set): add --headless to play "
                "without a window, or run under a virtual display: xvfb-run -a " +
                    std::string(argv[0]));
  // Comes after the display test, which it is exempt from, and before any window or engine is
  // made, so it runs on a machine without a display.
  if (checkAssets) return GameCommands::CheckAssets(stdout) == 0 ? kOk : kAssetErrors;
  GameCommands::PrepareAssets();
  if (!recordHints.empty()) return HintRecorder::RecordCommand(recordHints, stdout) == 0 ? kOk : kAutoplayFailed;
  // Held by Run for the whole run: the engine and the input system only receive plain pointers to
  // it, so it has to outlive both.
  std::unique_ptr<Autoplay> autoplayer = autoplay > 0 ? GameCommands::MakeAutoplay(autoplay) : nullptr;
  // Has to come before the scene test below; otherwise the demo scene would be reported as unknown
  // when --scene asks for it.
  RegisterDemoScene(kDemoScene);
  if (!sceneOverride.empty() && !engine::Engine::HasScene(sceneOverride)) {
    std::string names;
    for (const std::string& n : engine::Engine::SceneNames()) names += (names.empty() ? "" : ", ") + n;
    return Fail(kBadArguments, "--scene: no scene named \"" + sceneOverride + "\" (scenes: " + names + ")");
  }

  // Open the window before the engine, so the first frame already has its size.
  std::unique_ptr<render::Window> window;
  // Declared after the window and so destroyed before it on an early return. On the normal path it
  // moves into the renderer, which the engine owns, and the engine's block also ends before the
  // window goes.
  std::unique_ptr<render::RenderBackend> backend;
  if (!headless) {
    std::string error;
    window = render::Window::Open("Ragdoll Puppet", windowWidth, windowHeight, error);
    if (!window) return Fail(kNoWindow, error + " (run with --headless to play without a window)");
    backend = render::GLBackend::Create(*window, error);
    if (!backend) return Fail(kNoWindow, error);
  } else {
    render::Screen::Reset();
  }

  // With --autoplay or --contact-sheet the mission lines are the output: the
  // log's info lines go to the log file only.
  if (autoplayer || !contactSheetPath.empty() || !characterSheetPath.empty())
    engine::Log::SetStderrLevel(engine::LogLevel::Warning);

  engine::EngineConfig config;
  config.seed = seed;
  config.settingsPath = (fs::path(dataDir) / "settings.db").string();
  int code = kOk;
  {
    // The enclosing block sets the engine's lifetime: it is destroyed at the closing brace, before
    // the audio system is shut down and the log file is let go.
    engine::Engine e(config);
    if (mission >= 0) {
      // Both keys get the same number, and they are stored before the first scene is loaded so
      // that the scene starts with them. A negative mission means the flag was not given, and the
      // stored progress is left alone.
      e.prefs().SetInt("TempLevelNo", mission);
      e.prefs().SetInt("LevelNo", mission);
    }
    if (character >= 0) e.prefs().SetInt("CurrentCharacter", character);
    std::unique_ptr<ui::WindowInput> windowInput;
    // The autoplayer takes precedence over a script, and the source is null when there is neither.
    // The cast is needed because the two pointer types have no common type of their own in a
    // conditional expression.
    input::InputSource* source = autoplayer ? static_cast<input::InputSource*>(autoplayer.get()) : script.get();
    if (window) {
      // The window's input wraps the scripted source and takes its place below, so the input
      // system still deals with a single source.
      windowInput = std::make_unique<ui::WindowInput>(*window, source);
      // The overlays of the ad stand-ins open and close between frames, not inside the input poll.
      windowInput->onKeyDown = [](render::Key key) {
        // Posted rather than called directly, so the overlay changes when the main thread's queue
        // is run and not while the keys are still being read.
        if (key == render::Key::F9) engine::MainThreadQueue::Get().Post([] { sdk::OakMediationDebugger::Toggle(); });
        if (key == render::Key::F10) engine::MainThreadQueue::Get().Post([] { PlacementInspector::Toggle(); });
      };
      source = windowInput.get();
    }
    auto inputSystem = std::make_unique<input::InputSystem>(source);
    // The scripts' commands (a win, a button, the device) play through the game's own flow.
    ScriptedPlayer player(holdUnderAds);
    // The handler keeps a reference to `player`, so commands can be delivered only while this
    // block's player exists; the frame loop below stays within that time.
    inputSystem->SetCommandHandler([&player](const input::InputEvent& ev) { player.Queue(ev); });
    auto renderer = std::make_unique<render::Renderer>(std::move(backend));
    render::Quality drawn = render::Quality::High;
    // The result is not tested, because the flag's own check already refused a bad name.
    render::ParseQuality(quality, drawn);
    renderer->SetQuality(drawn);
    auto uiSystem = std::make_unique<ui::UISystem>(renderer.get());
    // Taken before ownership moves to the engine, as `renderer` is null afterwards. The sheets and
    // the screenshot use this pointer, which is good only while the engine lives.
    render::Renderer* rendererPtr = renderer.get();
    e.AdoptSubsystem(std::move(inputSystem));
    e.AdoptSubsystem(std::move(uiSystem));
    e.AdoptSubsystem(std::move(renderer));
    // The autoplayer and the player are added, not adopted: this function keeps owning them and
    // takes them out again after the loop.
    if (autoplayer) e.AddSubsystem(autoplayer.get());
    e.AddSubsystem(&player);
    audio::AudioSystem::Init(!headless);

    // An explicit --scene wins, then the game's own first scene if it is registered, and the demo
    // scene is the fallback.
    const std::string first = !sceneOverride.empty()                 ? sceneOverride
                              : engine::Engine::HasScene(firstScene) ? firstScene
                                                                     : kDemoScene;
    // A sheet does all its work in this call. The frame count below is then 0, so the loop is
    // skipped, but the clean-up after it still runs.
    if (!contactSheetPath.empty()) {
      code = GameCommands::MakeContactSheet(e, *rendererPtr, contactSheetPath, stdout) == 0 ? kOk : kScreenshotFailed;
    } else if (!characterSheetPath.empty()) {
      code =
          GameCommands::MakeCharacterSheet(e, *rendererPtr, characterSheetPath, stdout) == 0 ? kOk : kScreenshotFailed;
    } else {
      // The script's commands at time 0 set the device up before the first scene starts.
      if (script) {
        // Polling takes the events due at time 0 out of the script. Commands are played at once;
        // anything else, such as a touch, is put back at time 0 and reaches the game through the
        // input system as usual.
        std::vector<input::InputEvent> early;
        script->Poll(0, early);
        for (input::InputEvent& ev : early) {
          if (ev.type == input::InputEventType::Command) player.Play(ev.words);
          else script->Add(0, std::move(ev));
        }
      }
      e.LoadSceneAsync(first);
      engine::Log::Info("first scene: " + first);
    }

    // Fixed frame times whenever the run is bounded, so it plays the same each time.
    const bool fixedClock = headless || frames > 0;
    // 0 for the sheets, N for --frames N, 600 (ten seconds at 1/60 s) for plain headless runs.
    // With -1 there is no limit, and an autoplay or window run lasts until something asks to quit.
    const int total = !contactSheetPath.empty() || !characterSheetPath.empty() ? 0
                      : frames > 0                                             ? frames
                                                                               : (headless && !autoplayer ? 600 : -1);
    const bool cpuReport = CpuReportWanted();
    // Switched on before the first frame, so that the report covers every step the loop makes.
    if (cpuReport) physics::PhysicsWorld::SetTimingSteps(true);
    auto last = std::chrono::steady_clock::now();
    // The fixed origin for real pacing. Frame i waits for start + i * frameTime, so frame 60
    // begins no earlier than one second in, and a slow frame is caught up later instead of
    // delaying all that follow.
    const auto start = last;
    const std::chrono::duration<double> frameTime(e.config().frameDelta);
    for (int i = 0; total < 0 || i < total; ++i) {
      if (fixedClock) {
        // A headless frame takes far less than its 1/60 s; paced, it waits for it.
        if (realPace)
          std::this_thread::sleep_until(start +
                                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(frameTime * i));
        // Without an argument the frame takes the engine's fixed step, whatever the wall clock
        // did.
        e.Frame();
      } else {
        auto now = std::chrono::steady_clock::now();
        // The time since the previous frame began. The first one is close to zero, because `last`
        // was read just before the loop.
        e.Frame(std::chrono::duration<float>(now - last).count());
        last = now;
      }
      if (i == 0) ReportStartup();
      // Tested after the frame, so a quit request lets the current frame finish and a run with a
      // limit above 0 plays at least one frame.
      if ((windowInput && windowInput->quit) || e.quitRequested()) break;
    }
    // Loads still waiting for their answer end in the trace as abandoned.
    if (const int abandoned = sdk::AdExchange::Get().AbandonPending("shutdown"))
      engine::Log::Info(std::to_string(abandoned) + " ad load(s) abandoned at shutdown");
    // The renderer logs why a screenshot failed.
    if (!screenshotPath.empty() && !rendererPtr->SaveScreenshot(screenshotPath)) code = kScreenshotFailed;
    engine::Log::Info("ran " + std::to_string(e.frameCount()) + " frames");
    // The player is declared after the engine and is therefore destroyed first, so the engine has
    // to let go of it while both still exist.
    e.RemoveSubsystem(&player);
    if (cpuReport) ReportCpu(e);
    if (autoplayer) {
      e.RemoveSubsystem(autoplayer.get());
      // A run cut short also counts as a failure: with --frames 100, say, no mission may have been
      // lost and yet not all are won. This code replaces an earlier screenshot failure.
      if (autoplayer->exitCode() != 0 || !autoplayer->finished()) code = kAutoplayFailed;
      double seconds = 0;
      int dead = 0;
      for (const Autoplay::Won& w : autoplayer->won()) {
        seconds += w.gameSeconds;
        dead += w.deaths;
      }
      std::printf("autoplay: %zu of %d mission(s) won in %.2f s of game time, %d dead\n", autoplayer->won().size(),
                  autoplay, seconds, dead);
    }
    // Called while the engine is still alive, after the sheets as well as after played frames, but
    // not when Run left early with an error.
    if (onRunEnd) onRunEnd();
  }
  audio::AudioSystem::Shutdown();
  // Done last, so that messages logged while the engine and the audio system close down can still
  // reach the file.
  engine::Log::SetFile("");
  return code;
}

}  // namespace app
