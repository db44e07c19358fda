#include "app/GameCommands.h"

#include "app/Autoplay.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneData.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneLoadError.h"
#include "platform/physics/Layers.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace {

// What a scene that failed to load shows: its errors as text on a plain screen.
void BuildErrorScreen(engine::Scene& scene, const std::vector<std::string>& errors) {
  engine::Object* cam = scene.CreateObject("Main Camera");
  cam->SetTag("MainCamera");
  cam->AddComponent<render::Camera>();
  engine::Object* canvas = scene.CreateObject("Scene Load Error");
  canvas->AddComponent<engine::SceneLoadError>()->messages = errors;
  canvas->AddComponent<ui::Canvas>()->referenceHeight = 720;
  engine::Object* label = scene.CreateObject("Errors", canvas);
  auto* rect = label->AddComponent<ui::RectTransform>();
  rect->SetAnchors({0, 0}, {1, 1});
  rect->sizeDelta = {-40, -40};
  auto* text = label->AddComponent<ui::Text>();
  text->fontSize = 20;
  text->alignment = ui::TextAnchor::UpperLeft;
  text->color = {0.9f, 0.2f, 0.2f, 1};
  std::string all = "This scene could not be loaded:\n";
  for (std::size_t i = 0; i < errors.size() && i < 20; ++i) all += errors[i] + "\n";
  text->SetText(all);
}

}  // namespace

int GameCommands::PrepareAssets() {
  engine::SceneData::SetLayerNames([](std::string_view name) { return physics::Layers::NameToLayer(name); });
  engine::SceneData::SetErrorScreen(BuildErrorScreen);
  return int(engine::SceneData::RegisterScenes().size());
}

int GameCommands::CheckAssets(std::FILE* out) {
  engine::SceneData::SetLayerNames([](std::string_view name) { return physics::Layers::NameToLayer(name); });
  std::unique_ptr<engine::Engine> scratch;
  if (!engine::Engine::TryGet()) scratch = std::make_unique<engine::Engine>();
  std::vector<std::string> errors = engine::SceneData::CheckAssets();
  for (const std::string& e : errors) std::fprintf(out, "%s\n", e.c_str());
  std::fprintf(out, "check-assets: %s: %zu error(s)\n", engine::SceneData::AssetsRoot().c_str(), errors.size());
  return errors.empty() ? 0 : 1;
}

std::unique_ptr<Autoplay> GameCommands::MakeAutoplay(int missions) { return std::make_unique<Autoplay>(missions); }
