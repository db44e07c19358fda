#include "app/GameCommands.h"

#include <algorithm>
#include <array>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/Autoplay.h"
#include "game/ContactSheet.h"
#include "game/GameManager.h"
#include "game/LevelData.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneData.h"
#include "platform/engine/SceneLoadError.h"
#include "platform/physics/Layers.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/sdk/ConsentService.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "props/ObjectRotation.h"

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
  rect->SetSizeDelta({-40, -40});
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

namespace {

// The stored values a sheet's runs change, put back when it is done.
class KeptProgress {
 public:
  explicit KeptProgress(engine::Prefs& prefs) : prefs_(prefs) {
    for (std::size_t i = 0; i < kKeys.size(); ++i) stored_[i] = prefs.GetInt(kKeys[i]);
  }
  ~KeptProgress() {
    for (std::size_t i = 0; i < kKeys.size(); ++i) prefs_.SetInt(kKeys[i], stored_[i]);
  }

 private:
  static constexpr std::array<const char*, 4> kKeys{"TempLevelNo", "LevelNo", "TutorialForLevel", "CurrentCharacter"};
  engine::Prefs& prefs_;
  std::array<int, 4> stored_{};
};

// The consent form would cover every frame: unless the run already answers it,
// it is answered at once for this run (the answer is kept in this run's store,
// as any answer is; the sheet tools run on a throw-away store). Then the splash
// scene's services (remote settings, ads, analytics) start, to live on through
// the gameplay scenes as in a real start. Returns the consent set-up to restore.
sdk::ConsentOptions StartForSheet(engine::Engine& e) {
  sdk::ConsentOptions consent = sdk::ConsentInformation::options();
  if (!consent.answer) {
    sdk::ConsentOptions answered = consent;
    answered.answer = sdk::ConsentInformation::kAcceptAll;
    sdk::ConsentInformation::Configure(answered);
  }
  e.LoadSceneAsync("Splash");
  for (int i = 0; i < 3; ++i) e.Frame();
  return consent;
}

// The display name of gameplay character `index`: its prefab's object name.
std::string CharacterName(int index) {
  std::ifstream in(engine::Assets().Resolve("prefabs/characters/Character" + std::to_string(index) + ".json"));
  const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.contains("object") || !j["object"].contains("name"))
    return "Character " + std::to_string(index);
  return j["object"]["name"].get<std::string>();
}

}  // namespace

int GameCommands::MakeCharacterSheet(engine::Engine& e, render::Renderer& renderer, const std::string& path,
                                     std::FILE* out) {
  KeptProgress kept(e.prefs());
  const sdk::ConsentOptions consent = StartForSheet(e);
  e.prefs().SetInt("TempLevelNo", 0);
  e.LoadSceneAsync("GamePlay Puppet");
  for (int i = 0; i < kContactSheetFrames; ++i) e.Frame();
  engine::Scene& scene = e.activeScene();
  engine::Object* canvas = scene.Find("Canvas");
  engine::Object* stage = scene.Find("CharacterShowcase");
  engine::Object* camera = scene.Find("ShowcaseCamera");
  if (e.activeSceneName() != "GamePlay Puppet" || !canvas || !stage || !camera) {
    std::fprintf(out, "character sheet: the showcase stage of \"GamePlay Puppet\" was not found\n");
    sdk::ConsentInformation::Configure(consent);
    return 1;
  }
  // The stage alone, under its own camera: no buttons, no banner over it.
  canvas->SetActive(false);
  stage->SetActive(true);
  camera->SetActive(true);
  // Closer than the carousel's view, so each character fills its tile: 3.4 m
  // of height seen from the pedestal's foot to above the tallest head.
  const engine::Vec3 spot = camera->localPosition();
  camera->SetLocalPosition({spot.x, 1.1f, -5.0f});
  // A portrait slice of each frame around the pedestal, as tall as the frame.
  ContactSheet::Layout layout;
  layout.columns = kCharacters;
  layout.tileWidth = 300;
  layout.tileHeight = 450;
  ContactSheet sheet(layout);
  int code = 0;
  for (int c = 0; c < kCharacters && code == 0; ++c) {
    for (int k = 0; k < kCharacters; ++k) {
      engine::Object* model = scene.Find("CharacterShowcase/Models/Model" + std::to_string(k));
      if (!model) continue;
      model->SetActive(k == c);
      // Facing front, a little turned, so the faces and the clothes' sides show.
      if (auto* turn = model->GetComponent<ObjectRotation>()) turn->SetEnabled(false);
      model->SetLocalEulerAngles({0, -20, 0});
    }
    for (int i = 0; i < kCharacterSheetFrames; ++i) e.Frame();
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    if (!renderer.ReadFrame(w, h, rgba) || w <= 0 || h <= 0) {
      std::fprintf(out, "character sheet: no frame drawn for character %d (it needs a window)\n", c);
      code = 1;
      break;
    }
    const int sliceW = std::min(w, h * layout.tileWidth / layout.tileHeight), x0 = (w - sliceW) / 2;
    std::vector<std::uint8_t> slice(std::size_t(sliceW) * std::size_t(h) * 4);
    for (int y = 0; y < h; ++y)
      std::copy_n(rgba.begin() + (std::ptrdiff_t(y) * w + x0) * 4, std::size_t(sliceW) * 4,
                  slice.begin() + std::ptrdiff_t(y) * sliceW * 4);
    const std::string name = CharacterName(c);
    sheet.Add(sliceW, h, slice, name, "character " + std::to_string(c));
    std::fprintf(out, "character %d: %s\n", c, name.c_str());
  }
  sdk::ConsentInformation::Configure(consent);
  if (code != 0) return code;
  if (!sheet.WritePng(path)) {
    std::fprintf(out, "character sheet: %s could not be written\n", path.c_str());
    return 1;
  }
  std::fprintf(out, "character sheet: %d characters written to %s\n", sheet.count(), path.c_str());
  return 0;
}

int GameCommands::MakeContactSheet(engine::Engine& e, render::Renderer& renderer, const std::string& path,
                                   std::FILE* out) {
  engine::Prefs& prefs = e.prefs();
  // The missions played here are not the player's: their progress is put back afterwards.
  KeptProgress kept(prefs);
  const sdk::ConsentOptions consent = StartForSheet(e);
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
  sdk::ConsentInformation::Configure(consent);
  if (code != 0) return code;
  if (!sheet.WritePng(path)) {
    std::fprintf(out, "contact sheet: %s could not be written\n", path.c_str());
    return 1;
  }
  std::fprintf(out, "contact sheet: %d missions written to %s\n", sheet.count(), path.c_str());
  return 0;
}
