#pragma once
// The game program: reads its flags from a table, sets up the engine with its
// platform subsystems (input, rendering, UI, audio), loads the first scene and
// runs the frame loop, in a window or headless.
//
// Flags (see Flags()): --headless, --frames N, --screenshot FILE (a PNG after
// the last frame), --window WxH, --script FILE (a touch script), --seed N, --data-dir DIR
// (settings.db lives there), --scene NAME (the first scene), --log-file FILE,
// --help. Other parts add their own
// with AddFlag before Run. A bad flag, an unreadable script or an unwritable data
// folder gives one clear message on standard error and a non-zero exit code.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace app {

class GameApp;

struct Flag {
  std::string name;       // without the leading "--"
  bool takesValue = false;
  std::string help;
  // Applies the flag; returns an error text, or empty on success.
  std::function<std::string(GameApp&, const std::string& value)> apply;
};

class GameApp {
 public:
  // The scene loaded first; when no scene of that name is registered, the demo scene.
  static inline std::string firstScene = "Splash";
  // The scene built into the program as the fallback first scene.
  static constexpr const char* kDemoScene = "Demo";

  // --- Settings the flags fill. ---
  bool headless = false;
  int frames = -1;  // -1: until the window closes (headless: 600 frames)
  std::string screenshotPath;
  int windowWidth = 1280, windowHeight = 720;  // --window WxH
  std::string scriptPath;
  unsigned long long seed = 1;
  std::string dataDir;
  std::string logFile;
  std::string sceneOverride;  // --scene: replaces firstScene
  bool checkAssets = false;  // --check-assets: validate every scene and prefab file, then exit
  int autoplay = 0;          // --autoplay N: play N missions with their solution tracks (headless)

  // The flag table; other parts append to it before Run.
  static std::vector<Flag>& Flags();
  static void AddFlag(Flag flag) { Flags().push_back(std::move(flag)); }

  // Runs the program; returns the process exit code.
  int Run(int argc, char** argv);

  // Exit codes.
  static constexpr int kOk = 0, kBadArguments = 2, kNoWindow = 3, kScreenshotFailed = 4;
  static constexpr int kAssetErrors = 5, kAutoplayFailed = 6;

 private:
  int Fail(int code, const std::string& message);
};

}  // namespace app
