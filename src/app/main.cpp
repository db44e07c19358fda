// The game executable: everything is in GameApp.
#include "ads/SettingsCommands.h"
#include "analytics/AnalyticsCommands.h"
#include "app/GameApp.h"

int main(int argc, char** argv) {
  if (SettingsCommands::PrintDefaultSettings(argc, argv)) return 0;
  for (SettingsFlag& f : SettingsCommands::Flags())
    app::GameApp::AddFlag({f.name, f.takesValue, f.help, [a = f.apply](app::GameApp&, const std::string& v) { return a(v); }});
  for (SettingsFlag& f : AnalyticsCommands::Flags())
    app::GameApp::AddFlag({f.name, f.takesValue, f.help, [a = f.apply](app::GameApp&, const std::string& v) { return a(v); }});
  const int code = app::GameApp().Run(argc, argv);
  AnalyticsCommands::FinishRun();
  return code;
}
