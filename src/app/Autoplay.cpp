#include "app/Autoplay.h"

#include <cstdio>
#include <filesystem>

#include "ads/InterstitialAdHandler.h"
#include "game/GameManager.h"
#include "game/Tutorial.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneData.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/sdk/TestAdView.h"

Autoplay::Autoplay(int missions, float timeoutSeconds, std::FILE* out)
    : target_(missions), timeout_(timeoutSeconds), out_(out) {}

std::string Autoplay::TrackPath(int mission, const std::string& scene) {
  char name[40];
  // The kit characters' scene has its own missions, so its own tracks.
  std::snprintf(name, sizeof name, scene == "GamePlay" ? "kit_mission_%02d.txt" : "mission_%02d.txt", mission);
  return engine::Assets().Resolve(std::string("tracks/") + name);
}

void Autoplay::Poll(double realTime, std::vector<input::InputEvent>& out) {
  if (releaseHeldTouch_) {
    releaseHeldTouch_ = false;
    out.push_back({input::InputEventType::PointerUp, input::Input::mousePosition(), 0, {}});
  }
  if (!current_) return;
  const std::size_t first = out.size();
  script_.Poll(realTime - scriptStartReal_, out);
  // Tracks are written in stage coordinates, so they keep working however the
  // camera frames the stage: each finger position goes through the camera that
  // is looking at the stage when the event is due. Most frames have no event due,
  // and then no camera is needed.
  if (out.size() == first) return;
  render::Camera* cam = render::Camera::main();
  for (std::size_t i = first; i < out.size(); ++i) {
    input::InputEvent& ev = out[i];
    if (ev.type == input::InputEventType::Axis) continue;
    if (cam) {
      const engine::Vec3 screen = cam->WorldToScreenPoint({ev.position.x, ev.position.y, 0});
      ev.position = {screen.x, screen.y};
    }
    ev.position = ev.position + trackPixelOffset;
  }
}

bool Autoplay::ScreenTakenByAd() { return InterstitialAdHandler::ScreenTakenByAd(); }

void Autoplay::BeginMission(GameManager& gm) {
  current_ = &gm;
  wonThisMission_ = false;
  // A scene loaded under an ad goes back to normal speed after it: the slow
  // motion the last mission may have ended in went away with its scene.
  if (heldForAd_) scaleBeforeAd_ = 1;
  // Each track starts from a lifted finger, even when the last one was still
  // pressing when the scene reloaded.
  releaseHeldTouch_ = input::Input::GetMouseButton(0);
  engine::Engine& e = gm.engine();
  missionStartGame_ = e.gameTime();
  // The first events are due from the next frame's poll on.
  scriptStartReal_ = e.realTime() + trackTimeShift;
  script_ = input::TouchScript();
  std::string error;
  std::string path = TrackPath(gm.levelNo, e.activeSceneName());
  if (!script_.LoadFile(path, error)) Fail("mission " + std::to_string(gm.levelNo) + ": no solution track: " + error);
}

void Autoplay::Fail(const std::string& why) {
  engine::Log::Error("autoplay: " + why);
  std::fprintf(out_, "autoplay failed: %s\n", why.c_str());
  std::fflush(out_);
  failed_ = finished_ = true;
  if (auto* e = engine::Engine::TryGet()) e->Quit();
}

void Autoplay::EndFrame() {
  if (finished_) return;
  engine::Engine* e = engine::Engine::TryGet();
  if (!e) return;
  GameManager* gm = GameManager::Instance.get();
  // A fresh controller (after its first frame) means a new mission started.
  if (gm && gm != current_.get() && gm->currentMission) {
    if (int(won_.size()) >= target_) {
      finished_ = true;
      e->Quit();
      return;
    }
    BeginMission(*gm);
    if (finished_) return;
  }
  if (!current_) {
    if (e->gameTime() > double(timeout_)) Fail("the gameplay scene never started");
    return;
  }
  GameManager& m = *current_;
  // A full-screen ad or the ad loading panel takes the screen: the game holds
  // still under it (as a phone pauses the app behind a full-screen ad), the track
  // waits, and both go on where they were once the screen is back.
  if (ScreenTakenByAd()) {
    if (!heldForAd_) {
      heldForAd_ = true;
      scaleBeforeAd_ = engine::Time::timeScale();
      engine::Time::SetTimeScale(0);
    }
    scriptStartReal_ += engine::Time::unscaledDeltaTime();
    return;
  }
  // A one-time tutorial holds the game for a tap: the player taps it, and the
  // track waits meanwhile, so its timing after the tutorial stays as written.
  if (Tutorial* tutorial = Tutorial::Waiting.get(); tutorial && tutorial->isActiveAndEnabled()) {
    scriptStartReal_ += engine::Time::unscaledDeltaTime();
    tutorial->ClickTapObj();
    return;
  }
  if (heldForAd_) {
    heldForAd_ = false;
    if (engine::Time::timeScale() == 0) engine::Time::SetTimeScale(scaleBeforeAd_);
  }
  int quota = m.levelNo >= 0 && m.levelNo < int(m.NoOfCharacterToDead.size())
                  ? m.NoOfCharacterToDead[std::size_t(m.levelNo)]
                  : 1;
  double taken = e->gameTime() - missionStartGame_;
  if (!wonThisMission_ && m.charactersDead >= quota) {
    wonThisMission_ = true;
    won_.push_back({m.levelNo, taken, m.charactersDead});
    std::fprintf(out_, "mission %d won in %.2f s, %d dead\n", m.levelNo, taken, m.charactersDead);
    std::fflush(out_);
    return;
  }
  if (!wonThisMission_ && taken > double(timeout_))
    Fail("mission " + std::to_string(m.levelNo) + " not won within " + std::to_string(int(timeout_)) + " s");
}
