#include "app/GameCommands.h"

#include "app/Autoplay.h"
#include "game/ContactSheet.h"
#include "game/GameManager.h"
#include "game/LevelData.h"
#include "platform/engine/Prefs.h"
#include "platform/render/Renderer.h"
#include "platform/sdk/ConsentService.h"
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

int GameCommands::MakeContactSheet(engine::Engine& e, render::Renderer& renderer, const std::string& path, std::FILE* out) {
  engine::Prefs& prefs = e.prefs();
  // The missions played here are not the player's: their progress is put back afterwards.
  const char* const kept[] = {"TempLevelNo", "LevelNo", "TutorialForLevel"};
  int stored[3];
  for (int i = 0; i < 3; ++i) stored[i] = prefs.GetInt(kept[i]);
  // The consent form would cover every frame: unless the run already answers
  // it, it is answered at once for this run (the answer is kept in this run's
  // store, as any answer is; tools/contact-sheet runs on a throw-away store).
  const sdk::ConsentOptions consent = sdk::ConsentInformation::options();
  if (!consent.answer) {
    sdk::ConsentOptions answered = consent;
    answered.answer = sdk::ConsentInformation::kAcceptAll;
    sdk::ConsentInformation::Configure(answered);
  }
  // The splash scene's services (remote settings, ads, analytics) live on
  // through the gameplay scenes, as in a real start.
  e.LoadSceneAsync("Splash");
  for (int i = 0; i < 3; ++i) e.Frame();
  ContactSheet sheet;
  int code = 0;
  for (int m = 0; m < GameManager::kMissionCount && code == 0; ++m) {
    prefs.SetInt("TempLevelNo", m);
    prefs.SetInt("LevelNo", m);
    e.LoadSceneAsync("GamePlay Puppet");
    for (int i = 0; i < kContactSheetFrames; ++i) e.Frame();
    GameManager* gm = GameManager::Instance.get();
    if (!gm || gm->levelNo != m || e.activeSceneName() != "GamePlay Puppet") {
      std::fprintf(out, "contact sheet: mission %d did not start\n", m);
      code = 1;
      break;
    }
    auto* data = gm->currentMission ? gm->currentMission->GetComponent<LevelData>() : nullptr;
    const std::string goal = data ? data->goalText : std::string();
    const int quota = m < int(gm->NoOfCharacterToDead.size()) ? gm->NoOfCharacterToDead[std::size_t(m)] : 1;
    std::string title = "MISSION " + std::to_string(m);
    if (data && data->istwoCharacter) title += "   two puppets";
    if (quota > 1) title += ", " + std::to_string(quota) + " to die";
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    if (!renderer.ReadFrame(w, h, rgba)) {
      std::fprintf(out, "contact sheet: no frame drawn for mission %d (it needs a window)\n", m);
      code = 1;
      break;
    }
    const std::string line = goal.empty() ? "(no goal line)" : goal;
    sheet.Add(w, h, rgba, title, line);
    std::fprintf(out, "mission %d: %s\n", m, line.c_str());
  }
  for (int i = 0; i < 3; ++i) prefs.SetInt(kept[i], stored[i]);
  sdk::ConsentInformation::Configure(consent);
  if (code != 0) return code;
  if (!sheet.WritePng(path)) {
    std::fprintf(out, "contact sheet: %s could not be written\n", path.c_str());
    return 1;
  }
  std::fprintf(out, "contact sheet: %d missions written to %s\n", sheet.count(), path.c_str());
  return 0;
}
