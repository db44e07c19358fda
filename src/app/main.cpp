// The game executable: the game's own flags are in GameApp; the remote settings
// flags join its table here, so --help lists them and they are checked alike.
// A new flag of another part goes here too, as one more AddFlag row.
#include <cstdio>
#include <cstdlib>

#include "ads/RemoteValuesParser.h"
#include "ads/SessionSimulator.h"
#include "ads/SettingsLint.h"
#include "app/AnalyticsCommands.h"
#include "app/GameApp.h"
#include "app/SdkFlags.h"
#include "app/SettingsCommands.h"

int main(int argc, char** argv) {
  app::GameApp::NoteMainEntry();
  for (SettingsFlag& f : SettingsCommands::Flags())
    app::GameApp::AddFlag({f.name, f.takesValue, f.help,
                           [a = f.apply](app::GameApp&, const std::string& v) { return a(v); }, f.valueName});
  app::GameApp::AddFlag({"print-default-settings", false,
                         "print the built-in remote settings document (JSON, a starting point for authors) and exit",
                         [](app::GameApp& game, const std::string&) {
                           game.action = [] {
                             const auto& doc = RemoteValuesParser::kBuiltInDocument;
                             std::fwrite(doc.data(), 1, doc.size(), stdout);
                             std::fputc('\n', stdout);
                             return 0;
                           };
                           return std::string();
                         }});
  static std::string lintFormat = "text";
  app::GameApp::AddFlag({"lint-settings", true,
                         "check a remote settings document (FILE, or - for standard input) the way the game parses it: "
                         "print every finding with its path and line and exit (0 clean, 1 warnings, 2 does not parse)",
                         [](app::GameApp& game, const std::string& path) {
                           if (path.empty()) return std::string("expected a file name, or - for standard input");
                           game.action = [path] { return SettingsLint::Run(path, lintFormat); };
                           return std::string();
                         },
                         "FILE"});
  app::GameApp::AddFlag({"format", true, "how --lint-settings prints its findings: text (default) or json",
                         [](app::GameApp&, const std::string& v) {
                           if (v != "text" && v != "json") return "expected text or json, got \"" + v + "\"";
                           lintFormat = v;
                           return std::string();
                         },
                         "text|json"});
  static std::string sessionScript;
  app::GameApp::AddFlag({"simulate-session", true,
                         "play the session of --session against the settings document DOC through the game's ad layer, "
                         "headless and fast, and print every placement's decision, totals per format and the revenue",
                         [](app::GameApp& game, const std::string& doc) {
                           if (doc.empty()) return std::string("expected a settings document");
                           game.action = [doc] {
                             if (sessionScript.empty()) {
                               std::fprintf(stderr, "ragdoll_game: --simulate-session needs --session SCRIPT\n");
                               return 2;
                             }
                             return SessionSimulator::Run(doc, sessionScript);
                           };
                           return std::string();
                         },
                         "DOC"});
  app::GameApp::AddFlag({"session", true,
                         "the session script of --simulate-session: lines \"SECONDS EVENT [VALUES]\" (win, restart, "
                         "mission-start, character-panel, rewarded NAME, placement OPERATION, background, foreground, "
                         "ram TOTAL FREE, offline, online, remove-ads 0|1, end) and \"profile FILE\", \"seed N\", "
                         "\"hold-under-ads\"; without --simulate-session, the game itself plays the session headless "
                         "as a touch script of those events (mission-start skipped; placement lines refused)",
                         [](app::GameApp& game, const std::string& v) {
                           if (v.empty()) return std::string("expected a file name");
                           sessionScript = v;
                           game.sessionPath = v;
                           return std::string();
                         },
                         "SCRIPT"});
  for (SettingsFlag& f : AnalyticsCommands::Flags())
    app::GameApp::AddFlag({f.name, f.takesValue, f.help,
                           [a = f.apply](app::GameApp&, const std::string& v) { return a(v); }, f.valueName});
  for (app::Flag& f : app::SdkFlags::Flags()) app::GameApp::AddFlag(std::move(f));
  app::GameApp game;
  // A played run delivers what it queued before its engine ends; a command run
  // without an engine (--lint-settings, ...) after it returns.
  game.onRunEnd = AnalyticsCommands::FinishRun;
  const int code = game.Run(argc, argv);
  AnalyticsCommands::FinishRun();
#ifndef RG_FULL_TEARDOWN
  // Everything the run keeps is written and closed by now: the engine, its
  // stores and its services ended inside Run, and the analytics queue has
  // delivered what it held. What the process still owns are caches, the parsed
  // content files above all, whose freeing one allocation at a time would only
  // lengthen the exit; the system takes the memory back at once. Builds that
  // check for leaks (the sanitizers) tear everything down instead.
  std::fflush(nullptr);
  std::_Exit(code);
#else
  return code;
#endif
}
