// The game executable: everything is in GameApp.
#include "ads/SettingsCommands.h"
#include "app/GameApp.h"
#include "app/SdkFlags.h"

int main(int argc, char** argv) {
  if (SettingsCommands::PrintDefaultSettings(argc, argv)) return 0;
  for (SettingsFlag& f : SettingsCommands::Flags())
    app::GameApp::AddFlag({f.name, f.takesValue, f.help, [a = f.apply](app::GameApp&, const std::string& v) { return a(v); }});
  for (app::Flag& f : app::SdkFlags::Flags()) app::GameApp::AddFlag(std::move(f));
  return app::GameApp().Run(argc, argv);
}
