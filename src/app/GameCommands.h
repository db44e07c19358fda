#pragma once
// The game executable's own commands and start-up steps: the scene files under
// the assets folder registered by name, the asset check, the autoplay run and
// the missions' contact sheet.
#include <cstdio>
#include <memory>
#include <string>

namespace engine {
class Engine;
}
namespace render {
class Renderer;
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
  // --contact-sheet FILE: plays the first frames of every mission of "GamePlay
  // Puppet" in the window, one after the other, and writes their last frames as
  // one PNG grid with each mission's number and goal line; one line per mission
  // to `out`. The stored progress (mission, missions won, tutorial flag) is put back afterwards. 0 when the
  // sheet was written, 1 otherwise (a frame could not be read, the file not written).
  static int MakeContactSheet(engine::Engine& e, render::Renderer& renderer, const std::string& path, std::FILE* out);
  // --character-sheet FILE: the six characters of the carousel side by side, each
  // on the showcase stage of "GamePlay Puppet" (its camera and pedestal, facing
  // front, the screen's buttons hidden), in one PNG row with each name. The
  // stored progress and chosen character are put back afterwards. 0 when the
  // sheet was written, 1 otherwise.
  static int MakeCharacterSheet(engine::Engine& e, render::Renderer& renderer, const std::string& path, std::FILE* out);
  // Frames each mission runs before its frame is taken: the stage has settled
  // and its blinking lights and effects have started.
  static constexpr int kContactSheetFrames = 12;
  // The characters of the carousel, and the frames each stands on the showcase
  // stage before its frame is taken (its pinned pose has settled).
  static constexpr int kCharacters = 6;
  static constexpr int kCharacterSheetFrames = 40;
};
