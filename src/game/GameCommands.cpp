/*
 * Serves asset preparation and checking, plus the creation of an autoplay run. Both asset jobs
 * install the layer-name lookup before they touch any scene data.
 */
#include "game/GameCommands.h"

#include "game/Autoplay.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneData.h"
#include "platform/physics/Layers.h"

int GameCommands::PrepareAssets() {
  engine::SceneData::SetLayerNames([](std::string_view name) { return physics::Layers::NameToLayer(name); });
  return int(engine::SceneData::RegisterScenes().size());
}

int GameCommands::CheckAssets(std::FILE* out) {
  engine::SceneData::SetLayerNames([](std::string_view name) { return physics::Layers::NameToLayer(name); });
  std::unique_ptr<engine::Engine> scratch;
  // The check borrows a running engine; when there is none it makes one, and scratch keeps that
  // alive until the result is returned.
  if (!engine::Engine::TryGet()) scratch = std::make_unique<engine::Engine>();
  std::vector<std::string> errors = engine::SceneData::CheckAssets();
  for (const std::string& e : errors) std::fprintf(out, "%s\n", e.c_str());
  std::fprintf(out, "check-assets: %s: %zu error(s)\n", engine::SceneData::AssetsRoot().c_str(), errors.size());
  return errors.empty() ? 0 : 1;
}

std::unique_ptr<Autoplay> GameCommands::MakeAutoplay(int missions) { return std::make_unique<Autoplay>(missions); }
