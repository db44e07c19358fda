#pragma once
// The game executable's own commands and start-up steps: the scene files under
// the assets folder registered by name, the asset check, and the autoplay run.
#include <cstdio>
#include <memory>
#include <string>

namespace engine {
class Engine;
}
class Autoplay;

class GameCommands {
 public:
  // Lets scene data name physics layers, and registers every scene file of
  // <assets>/scenes with the engine. Returns the number of scenes registered.
  static int PrepareAssets();
  // --check-assets: loads every scene and prefab file without running it, prints
  // each error to `out`; 0 when all load, 1 otherwise. Needs no running engine.
  static int CheckAssets(std::FILE* out);
  // --autoplay N: the driver to install as the headless input source and as an
  // engine subsystem; it quits the engine after N won missions (or a failure).
  static std::unique_ptr<Autoplay> MakeAutoplay(int missions);
};
