#pragma once
// The game program: reads its flags from a table, sets up the engine with its
// platform subsystems (input, rendering, UI, audio), loads the first scene and
// runs the frame loop, in a window or headless.
//
// Every flag is a row of Flags(); --help prints the table, so a flag added with
// AddFlag before Run is listed, parsed and checked like the built-in ones. Every
// flag is checked before anything runs: a bad flag or value, a flag given twice,
// an unreadable script or an unwritable data folder gives one clear message on
// standard error and a non-zero exit code. Without a display and without
// --headless the program exits with kNoWindow instead of running unseen.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace app {

class GameApp;

struct Flag {
  using Apply = std::function<std::string(GameApp&, const std::string& value)>;
  Flag(std::string name_, bool takesValue_, std::string help_, Apply apply_, std::string valueName_ = {})
      : name(std::move(name_)),
        takesValue(takesValue_),
        help(std::move(help_)),
        apply(std::move(apply_)),
        valueName(std::move(valueName_)) {}

  std::string name;  // without the leading "--"
  bool takesValue = false;
  std::string help;  // one sentence for --help, without the value's name
  // Applies the flag; returns an error text, or empty on success.
  Apply apply;
  // The value's name in --help ("N", "FILE"); empty: from the flag's name
  // ("...-url" URL, "...-file" FILE, "...-dir" DIR), else VALUE.
  std::string valueName;
};

class GameApp {
 public:
  // The scene loaded first; when no scene of that name is registered, the demo scene.
  static inline std::string firstScene = "Splash";
  // The scene built into the program as the fallback first scene.
  static constexpr const char* kDemoScene = "Demo";

  // --- Settings the flags fill. ---
  bool headless = false;
  bool realPace = false;  // fixed clock, but no faster than the wall clock
  int frames = -1;        // -1: until the window closes (headless: 600 frames)
  std::string screenshotPath;
  std::string contactSheetPath;    // --contact-sheet: every mission's opening frame in one PNG, then exit
  std::string characterSheetPath;  // --character-sheet: the six characters side by side in one PNG, then exit
  int windowWidth = 1280, windowHeight = 720;  // --window WxH
  std::string scriptPath;
  std::string sessionPath;  // --session without --simulate-session: play that session in the game
  unsigned long long seed = 1;
  std::string dataDir;
  std::string assetsDir;  // --assets: the content files' folder
  std::string logFile;
  std::string sceneOverride;  // --scene: replaces firstScene
  bool checkAssets = false;   // --check-assets: validate every scene and prefab file, then exit
  std::string recordHints;    // --record-hints all|N: record the missions' hints and exit
  int autoplay = 0;           // --autoplay N: play N missions with their solution tracks (headless)
  int mission = -1;    // --mission N: store N as the mission to play and as won so far (-1: keep the stored progress)
  int character = -1;  // --character N: store N as the chosen character (-1: keep the stored one)
  std::string quality = "high";  // --quality: how much of the look is drawn (low, medium, high)
  // A flag that does its own work instead of playing (--print-default-settings):
  // run once every flag has been checked; its result is the exit code.
  std::function<int()> action;

  // Characters a mission holds, indices 0 to 5 (the selection carousel's six).
  static constexpr int kCharacters = 6;

  // The flag table; other parts append to it before Run.
  static std::vector<Flag>& Flags();
  static void AddFlag(Flag flag) { Flags().push_back(std::move(flag)); }
  // Notes the moment `main` was entered. With RG_STARTUP_REPORT set in the
  // environment, the run prints to standard error, once its first frame is done,
  // "startup: main entry N ns, first frame N ns" on the monotonic clock, so a
  // launcher that read the same clock before starting the process can tell
  // how long loading and building took.
  static void NoteMainEntry();

  // Runs the program; returns the process exit code.
  int Run(int argc, char** argv);
  // Called at the end of a played run, while its engine (and so its services:
  // the analytics queue still to deliver, say) is still alive.
  std::function<void()> onRunEnd;
  // The text --help prints: every flag of the table, the window's keys, the
  // fixed clock of headless runs and the exit codes.
  static std::string HelpText();

  // Exit codes.
  static constexpr int kOk = 0, kBadArguments = 2, kNoWindow = 3, kScreenshotFailed = 4;
  static constexpr int kAssetErrors = 5, kAutoplayFailed = 6;

 private:
  int Fail(int code, const std::string& message);
};

}  // namespace app
