// The game executable: everything is in GameApp.
#include "ads/SettingsCommands.h"
#include "app/GameApp.h"

int main(int argc, char** argv) {
  if (SettingsCommands::PrintDefaultSettings(argc, argv)) return 0;
  for (SettingsFlag& f : SettingsCommands::Flags())
    app::GameApp::AddFlag({f.name, f.takesValue, f.help, [a = f.apply](app::GameApp&, const std::string& v) { return a(v); }});
  return app::GameApp().Run(argc, argv);
}
