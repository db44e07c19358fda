// The game executable: the game's own flags are in GameApp; the remote settings
// flags join its table here, so --help lists them and they are checked alike.
// A new flag of another part goes here too, as one more AddFlag row.
#include <cstdio>

#include "ads/RemoteValuesParser.h"
#include "app/AnalyticsCommands.h"
#include "app/GameApp.h"
#include "app/SdkFlags.h"
#include "app/SettingsCommands.h"

int main(int argc, char** argv) {
  for (SettingsFlag& f : SettingsCommands::Flags())
    app::GameApp::AddFlag({f.name, f.takesValue, f.help, [a = f.apply](app::GameApp&, const std::string& v) { return a(v); }, f.valueName});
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
  for (SettingsFlag& f : AnalyticsCommands::Flags())
    app::GameApp::AddFlag({f.name, f.takesValue, f.help, [a = f.apply](app::GameApp&, const std::string& v) { return a(v); }, f.valueName});
  for (app::Flag& f : app::SdkFlags::Flags()) app::GameApp::AddFlag(std::move(f));
  const int code = app::GameApp().Run(argc, argv);
  AnalyticsCommands::FinishRun();
  return code;
}
