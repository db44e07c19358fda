// The game program's command line as a person meets it, run through the real
// executable: bad input refused with its own one-line message, the help text,
// the mission and character flags, autoplay's output and a quiet sound start.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/engine/Prefs.h"

namespace fs = std::filesystem;

namespace {

struct Result {
  int code = -1;
  std::string out;  // standard output and standard error together
};

Result RunShell(const std::string& command) {
  Result r;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  while (std::size_t n = fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
  const int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

class GameProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("rg_program_test_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Runs the game in the test's folder with its own data folder; `env` prefixes the command.
  Result Game(const std::string& args, const std::string& env = "") {
    return RunShell("cd '" + dir_.string() + "' && " + env + " timeout 60 " + RG_GAME_EXE + " --data-dir data " + args);
  }
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
  fs::path dir_;
};

TEST_F(GameProgramTest, EachBadInputIsRefusedWithItsOwnOneLineMessage) {
  Write("extra.txt", "1 down 1 1 extra\n");
  Write("negative.txt", "-5 down 1 1\n");
  Write("backwards.txt", "2 down 1 1\n1 up\n");
  Write("document.json", "{\"Banner\":{\"GamePlay_Banner\":{\"AdStatus\":false}}}");
  Write("pause-home.txt", "4.1 mission-start\n5 placement PauseHome_Interstitial_Ad\n");
  Write("unlock.txt", "5 rewarded UnlockVehicle\n");
  Write("wins.txt", "5 win\n");
  Write("urls.json", "{\"remoteSettingsUrl\":\"http://127.0.0.1:9/\"}");
  Write("typo.json", "{\"remoteSettingsURL\":\"http://127.0.0.1:9/\"}");
  Write("broken.json", "{\"Banner\":");
  fs::create_directories(dir_ / "folder");
  // A 300 MiB settings file that takes no disk space: it must be refused without being read.
  std::ofstream(dir_ / "huge.json").close();
  fs::resize_file(dir_ / "huge.json", 300ull << 20);
  const std::string noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER";

  struct Row {
    const char* why;
    std::string args;
    int code;
    std::string message;  // the whole line after "ragdoll_game: "
    std::string env = "";
  };
  const Row rows[] = {
      // Numbers that do not fit their type used to wrap (2^32 + 1 ran one frame).
      {"frames past int", "--headless --frames 4294967297", 2,
       "--frames: expected a whole number from 1 to 2147483647, got 4294967297 (out of range)"},
      {"autoplay past int", "--autoplay 4294967297", 2,
       "--autoplay: expected a whole number from 1 to 2147483647, got 4294967297 (out of range)"},
      {"seed past 64 bits", "--headless --seed 18446744073709551616", 2,
       "--seed: expected a whole number from 0 to 18446744073709551615, got 18446744073709551616 (out of range)"},
      {"a sign is not a count", "--headless --frames -1", 2,
       "--frames: expected a whole number from 1 to 2147483647, got \"-1\""},
      {"no mission 37", "--headless --mission 37", 2,
       "--mission: expected a whole number from 0 to 36, got 37 (out of range)"},
      {"no kit mission 40", "--headless --scene GamePlay --mission 40", 2,
       "--mission: expected a whole number from 0 to 39, got 40 (out of range)"},
      {"six characters", "--headless --character 6", 2,
       "--character: expected a whole number from 0 to 5, got 6 (out of range)"},
      {"no such quality", "--headless --quality ultra", 2, "--quality: expected low, medium or high, got \"ultra\""},
      {"no assets folder there", "--headless --assets no-such-folder", 2, "--assets: no folder no-such-folder"},
      {"a contact sheet needs a window", "--headless --contact-sheet sheet.png", 2,
       "--contact-sheet needs a window (headless runs draw nothing)"},
      {"a character sheet needs a window", "--headless --character-sheet chars.png", 2,
       "--character-sheet needs a window (headless runs draw nothing)"},
      // Touch scripts: each mistake its own message, naming the file and line.
      {"script naming a folder", "--headless --script folder", 2, "input script folder is a folder, not a file"},
      {"a field too many", "--headless --script extra.txt", 2,
       "extra.txt:1: unexpected \"extra\" after the event (expected down x y, one event per line)"},
      {"a negative time", "--headless --script negative.txt", 2,
       "negative.txt:1: times count from the start and cannot be negative, got -5"},
      {"times out of order", "--headless --script backwards.txt", 2,
       "backwards.txt:2: times must not decrease (1 after 2)"},
      // A session played by the game: what it has no button for is refused with its line.
      {"a placement the game has no button for", "--session pause-home.txt", 2,
       "--session: pause-home.txt:2: placement PauseHome_Interstitial_Ad has no button in the game (only "
       "--simulate-session plays it)"},
      {"a rewarded claim the game has no button for", "--session unlock.txt", 2,
       "--session: unlock.txt:1: rewarded UnlockVehicle: a session reaches the game's HINT button (rewarded Hint) "
       "only; play the reward screen's CLAIM with a touch script (press OpenRewardScreen, then rewarded TryCarVideo)"},
      {"a session and a touch script", "--session wins.txt --script wins.txt", 2,
       "--session and --script: give one of them"},
      // Every combination is checked alike, whatever flag does the work.
      {"bad flag after print-default-settings", "--print-default-settings --bogus", 2,
       "unknown flag --bogus (see --help)"},
      {"bad flag before print-default-settings", "--bogus --print-default-settings", 2,
       "unknown flag --bogus (see --help)"},
      {"bad flag beside help", "-h --bogus", 2, "unknown flag --bogus (see --help)"},
      {"bad value beside print-default-settings", "--print-default-settings --frames ten", 2,
       "--frames: expected a whole number from 1 to 2147483647, got \"ten\""},
      {"a flag given twice", "--headless --frames 2 --frames 3", 2, "--frames is given more than once"},
      {"a value for a switch", "--headless=yes", 2, "--headless takes no value, got \"yes\""},
      {"settings file past the cap", "--headless --remote-settings-file huge.json", 2,
       "--remote-settings-file: settings file huge.json is larger than 64 KiB (300 MiB)"},
      {"settings file naming a folder", "--headless --remote-settings-file folder", 2,
       "--remote-settings-file: settings file folder is a folder, not a file"},
      // A settings document and the small file of URLs are told apart, each pointing to the other's flag.
      {"a settings document given as the file of URLs", "--headless --remote-settings-file document.json", 2,
       "--remote-settings-file: \"document.json\" is a remote settings document, not a settings file of URLs: use "
       "--settings-document document.json to play with it"},
      {"a misspelt key of the file of URLs", "--headless --remote-settings-file typo.json", 2,
       "--remote-settings-file: \"typo.json\": unknown key \"remoteSettingsURL\" (the keys are remoteSettingsUrl, "
       "fetchTimeoutSeconds, reachabilityUrl, reachabilityExpectedStatus, reachabilityIntervalSeconds)"},
      {"the file of URLs given as a settings document", "--headless --settings-document urls.json", 2,
       "--settings-document: urls.json is a remote settings file of URLs, not a settings document: give it to "
       "--remote-settings-file"},
      {"a settings document that does not parse", "--headless --settings-document broken.json", 2,
       "--settings-document: broken.json does not parse as a settings document (not valid JSON: "
       "[json.exception.parse_error.101] parse error at line 1, column 11: syntax error while parsing value - "
       "unexpected "
       "end of input; expected '[', '{', or a literal); --lint-settings broken.json shows where"},
      {"a local document and a settings URL",
       "--headless --settings-document document.json --remote-settings-url http://127.0.0.1:9/", 2,
       "--settings-document: give either --remote-settings-url or --settings-document, not both"},
      // Without a display the program stops at once instead of running where nobody sees it.
      {"no display and no --headless", "--frames 5", 3,
       std::string("no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set): add --headless to play "
                   "without a window, or run under a virtual display: xvfb-run -a ") +
           RG_GAME_EXE,
       noDisplay},
      {"a bad script is reported the same without a display", "--script negative.txt", 2,
       "negative.txt:1: times count from the start and cannot be negative, got -5", noDisplay},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    const Result res = Game(r.args, r.env);
    EXPECT_EQ(res.code, r.code) << res.out;
    EXPECT_EQ(res.out, "ragdoll_game: " + r.message + "\n") << "one line, and nothing printed before it";
  }
}

TEST_F(GameProgramTest, HelpListsEveryFlagWithOneValueStyleTheKeysTheClockAndTheExitCodes) {
  const Result shortForm = Game("-h");
  const Result longForm = Game("--help");
  ASSERT_EQ(shortForm.code, 0) << shortForm.out;
  EXPECT_EQ(shortForm.out, longForm.out);
  const std::string& help = longForm.out;

  // Each flag with its value name, in capitals, as the table renders it.
  for (const char* flag : {"--headless ",
                           "--frames N ",
                           "--screenshot FILE ",
                           "--contact-sheet FILE ",
                           "--character-sheet FILE ",
                           "--script FILE ",
                           "--seed N ",
                           "--data-dir DIR ",
                           "--mission N ",
                           "--character N ",
                           "--quality LEVEL ",
                           "--scene NAME ",
                           "--log-file FILE ",
                           "--check-assets ",
                           "--autoplay N ",
                           "--remote-settings-url URL ",
                           "--remote-settings-file FILE ",
                           "--reachability-url URL ",
                           "--print-default-settings ",
                           "-h, --help "})
    EXPECT_NE(help.find(std::string("  ") + flag), std::string::npos) << flag << "\n" << help;
  for (const char* part :
       {"Window keys:", "Esc", "Left or A", "Right or D", "fixed 1/60 s", "Exit codes:", "xvfb-run -a"})
    EXPECT_NE(help.find(part), std::string::npos) << part;
  for (int code : {0, 2, 3, 4, 5, 6})
    EXPECT_NE(help.find("\n  " + std::to_string(code) + " "), std::string::npos) << code;

  // Columns hold for the longest flag: no line runs past 80 characters, every
  // flag's help starts in one column, and no value name is written as <n> or "n:".
  std::istringstream lines(help);
  std::size_t helpColumn = 0;
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(line.size(), 80u) << line;
    EXPECT_EQ(line.find('<'), std::string::npos) << line;
    if (line.rfind("  --", 0) != 0) continue;
    const std::size_t gap = line.find("  ", 4);
    if (gap == std::string::npos) continue;  // help continues on the next line
    const std::size_t column = line.find_first_not_of(' ', gap);
    if (helpColumn == 0) helpColumn = column;
    EXPECT_EQ(column, helpColumn) << line;
  }
}

TEST_F(GameProgramTest, PrintDefaultSettingsPrintsTheDocumentAlone) {
  const Result r = Game("--print-default-settings");
  ASSERT_EQ(r.code, 0) << r.out;
  const nlohmann::json doc = nlohmann::json::parse(r.out, nullptr, false);
  ASSERT_FALSE(doc.is_discarded()) << r.out.substr(0, 200);
  EXPECT_TRUE(doc.contains("Interstitial"));
}

TEST_F(GameProgramTest, MissionAndCharacterAreStoredAndAutoplayGoesOnFromThere) {
  const Result r = Game("--mission 5 --character 3 --autoplay 2");
  ASSERT_EQ(r.code, 0) << r.out;
  // One line per win, then a summary whose dead add up the lines'.
  const std::regex won(R"(mission (\d+) won in (\d+\.\d\d) s, (\d+) dead\n)");
  std::vector<int> missions;
  int dead = 0;
  for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), won); it != std::sregex_iterator(); ++it) {
    missions.push_back(std::stoi((*it)[1]));
    dead += std::stoi((*it)[3]);
  }
  EXPECT_EQ(missions, (std::vector<int>{5, 6})) << r.out;
  EXPECT_GE(dead, 2);
  EXPECT_NE(r.out.find("autoplay: 2 of 2 mission(s) won in "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(", " + std::to_string(dead) + " dead\n", r.out.find("autoplay: ")), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("[info]"), std::string::npos) << "autoplay keeps info lines to the log file";

  auto db = std::make_shared<engine::SettingsDatabase>((dir_ / "data" / "settings.db").string());
  engine::Prefs prefs(db, "settings");
  EXPECT_EQ(prefs.GetInt("CurrentCharacter"), 3);
  EXPECT_EQ(prefs.GetInt("TempLevelNo"), 7) << "missions 5 and 6 won";
  EXPECT_EQ(prefs.GetInt("LevelNo"), 7) << "stored as if missions 0 to 4 were won, then two more";
}

TEST_F(GameProgramTest, AWindowWithoutASoundCardPrintsOnlyTheGamesOwnWarning) {
  if (RunShell("command -v xvfb-run").code != 0) GTEST_SKIP() << "xvfb-run is not installed: no virtual display";
  const Result r = Game("--frames 3", "xvfb-run -a -n 151 -s '-screen 0 1280x720x24'");
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.out.find("ALSA lib"), std::string::npos) << r.out;
  // On a machine with sound there is no warning at all; without, exactly one.
  std::size_t warnings = 0;
  for (std::size_t at = r.out.find("no audio device"); at != std::string::npos;
       at = r.out.find("no audio device", at + 1))
    ++warnings;
  EXPECT_LE(warnings, 1u) << r.out;
}

// The window, sound and HTTP libraries are loaded at their first call: a
// headless run loads none of them, a window run loads the window library when
// it opens the window (the dynamic loader's own account of what it loads).
TEST_F(GameProgramTest, OnlyARunThatOpensAWindowLoadsTheWindowLibraries) {
#if !RG_DEFERRED_LIBRARIES
  GTEST_SKIP() << "this build links the window, sound and HTTP libraries at start-up";
#endif
  const Result headless = Game("--headless --frames 2", "LD_DEBUG=files");
  ASSERT_EQ(headless.code, 0) << headless.out;
  ASSERT_NE(headless.out.find("file=libstdc++"), std::string::npos) << "no loader trace:\n" << headless.out;
  for (const char* library : {"file=libSDL2", "file=libOpenGL", "file=libGLX", "file=libcurl", "file=libssl"})
    EXPECT_EQ(headless.out.find(library), std::string::npos) << library << " loaded headless";

  if (RunShell("command -v xvfb-run").code != 0) GTEST_SKIP() << "xvfb-run is not installed: no virtual display";
  const Result window = Game("--frames 2", "xvfb-run -a -n 153 -s '-screen 0 1280x720x24' env LD_DEBUG=files");
  ASSERT_EQ(window.code, 0) << window.out;
  const std::size_t sdl = window.out.find("file=libSDL2-2.0.so.0");
  ASSERT_NE(sdl, std::string::npos) << window.out;
  EXPECT_NE(window.out.find("dynamically loaded by", sdl), std::string::npos) << window.out.substr(sdl, 200);
}

// The character sheet in a virtual window: every character named in the
// carousel's order, the PNG written, and the player's progress and chosen
// character left as they were.
TEST_F(GameProgramTest, TheCharacterSheetShowsTheSixCharactersAndKeepsTheStoredChoice) {
  if (RunShell("command -v xvfb-run").code != 0) GTEST_SKIP() << "xvfb-run is not installed: no virtual display";
  ASSERT_EQ(Game("--headless --frames 1 --mission 4 --character 2").code, 0);
  const Result r = Game("--character-sheet chars.png", "xvfb-run -a -n 152 -s '-screen 0 1280x720x24'");
  ASSERT_EQ(r.code, 0) << r.out;
  const char* names[] = {"Classic", "Brute", "Slim", "Zombie", "Kid", "Giant"};
  std::size_t at = 0;
  for (int c = 0; c < 6; ++c) {
    const std::string line = "character " + std::to_string(c) + ": " + names[c] + "\n";
    const std::size_t found = r.out.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << r.out;
    at = found + line.size();
  }
  EXPECT_NE(r.out.find("character sheet: 6 characters written to chars.png"), std::string::npos) << r.out;
  ASSERT_TRUE(fs::exists(dir_ / "chars.png"));
  EXPECT_GT(fs::file_size(dir_ / "chars.png"), 20000u) << "six drawn tiles, not a blank sheet";
  auto db = std::make_shared<engine::SettingsDatabase>((dir_ / "data" / "settings.db").string());
  engine::Prefs prefs(db, "settings");
  EXPECT_EQ(prefs.GetInt("CurrentCharacter"), 2);
  EXPECT_EQ(prefs.GetInt("TempLevelNo"), 4);
}

}  // namespace
