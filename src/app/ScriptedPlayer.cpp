/*
 * Plays text commands in the running game and translates a recorded session into those same
 * commands. Queued commands wait until EndFrame, which hands each one to Play; its first word
 * selects a reported win, a press of one of the scene's own buttons, or a change to the device or
 * the stored purchase. FromSession works apart from the game: it only fills a touch script, whose
 * Command events carry words in the form Play reads, the kind first and then its values. Arguments
 * are read with at() and std::stod or std::stoi, which throw on a missing or non-numeric word.
 */
#include "app/ScriptedPlayer.h"

#include <string>

#include "ads/InterstitialAdHandler.h"
#include "ads/SessionScript.h"
#include "game/GameManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/host/DeviceNetwork.h"
#include "platform/ui/Button.h"

namespace {

// The separator depends on the text so far being empty, so no space leads or trails: {"ram",
// "8192", "4096"} gives "ram 8192 4096".
std::string Joined(const std::vector<std::string>& words) {
  std::string s;
  for (const std::string& w : words) s += (s.empty() ? "" : " ") + w;
  return s;
}

}  // namespace

// Finds the button by what its click calls, not by its name, so a renamed button still answers.
// The first interactable match in the scene's order is pressed.
bool ScriptedPlayer::Press(const std::string& operation, const char* argument) {
  engine::Engine* e = engine::Engine::TryGet();
  if (!e) return false;
  if (InterstitialAdHandler::ScreenTakenByAd()) {
    engine::Log::Info("script: " + operation + " not pressed: an ad takes the screen");
    return false;
  }
  for (ui::Button* b : e->activeScene().FindComponents<ui::Button>()) {
    if (!b->interactable) continue;
    for (const ui::ButtonCall& c : b->onClick) {
      if (c.operation != operation) continue;
      // Compared as dumped text, so character-panel's "true" has to match exactly. A null argument
      // accepts the operation whatever its call passes.
      if (argument && c.argument.dump() != argument) continue;
      engine::Log::Info("script: pressed " + b->object().name() + " (" + operation + ")");
      b->Click();
      // Leaving at once keeps it to one press per command, and the loops never go on over buttons
      // or calls that the click may have changed.
      return true;
    }
  }
  engine::Log::Info("script: no shown button calls " + operation);
  return false;
}

bool ScriptedPlayer::Win() {
  GameManager* gm = GameManager::Instance.get();
  if (!gm || !gm->currentMission) {
    engine::Log::Info("script: win: no mission is being played");
    return false;
  }
  // A second win during the ending would report deaths for a mission already decided, so it is
  // refused and logged.
  if (gm->isResetScene || gm->IsInvoking("LevelComplete")) {
    engine::Log::Info("script: win: ignored, the mission is already ending");
    return false;
  }
  // A level number outside the quota list falls back to one death. With a quota of 3 and 1 already
  // dead, the log says 2 and the loop below reports up to two deaths, stopping early once
  // LevelComplete is pending. A quota already met reports none and still returns true.
  const int quota = gm->levelNo >= 0 && gm->levelNo < int(gm->NoOfCharacterToDead.size())
                        ? gm->NoOfCharacterToDead[std::size_t(gm->levelNo)]
                        : 1;
  engine::Log::Info("script: win: mission " + std::to_string(gm->levelNo) + ", " +
                    std::to_string(quota - gm->charactersDead) + " death(s) to its quota");
  // Each report is one character's death; the one that meets the quota wins.
  while (gm->charactersDead < quota && !gm->IsInvoking("LevelComplete")) gm->OnLevelComplete();
  return true;
}

bool ScriptedPlayer::Play(const std::vector<std::string>& words) {
  if (words.empty()) return false;
  const std::string& k = words[0];
  engine::Engine* e = engine::Engine::TryGet();
  if (k == "win") return Win();
  // The restart button is looked for only if the settings button was pressed. When just the second
  // press fails, the settings panel stays open and the command returns false.
  if (k == "restart") return Press("OpenSettingPanel") && Press("ResetScene");
  if (k == "character-panel") return Press("OpenCharacterPanel", "true");
  // Any second word other than "Hint" presses the claim button.
  if (k == "rewarded") return Press(words.at(1) == "Hint" ? "PlayTutorial" : "ClaiNow");
  if (k == "press") return Press(words.at(1));
  // Win and Press log their own outcome, so only the commands that get this far are logged here,
  // an unknown one included.
  engine::Log::Info("script: " + Joined(words));
  if (k == "ram") {
    memory_.Set(std::stod(words.at(1)), std::stod(words.at(2)));
  } else if (k == "offline" || k == "online") {
    host::DeviceNetwork::SetOverride(k == "offline" ? host::NetworkReachability::NotReachable
                                                    : host::NetworkReachability::ReachableViaLocalAreaNetwork);
  } else if (k == "remove-ads") {
    // Only this command needs the engine itself, for its stored preferences; without one, nothing
    // is stored.
    if (!e) return false;
    e->prefs().SetInt("RemoveAds", std::stoi(words.at(1)));
  } else {
    engine::Log::Warning("script: unknown command " + k);
    return false;
  }
  return true;
}

void ScriptedPlayer::EndFrame() {
  // A command may queue nothing new, but keep the list's copy while playing it.
  std::vector<std::vector<std::string>> due;
  // Swapping empties the queue before anything plays, so a command queued meanwhile waits for the
  // next frame and cannot disturb the loop.
  due.swap(queued_);
  for (const auto& words : due) Play(words);
  // Runs after the commands, so it sees the screen as they left it.
  if (holdUnderAds_) hold_.Update();
}

bool ScriptedPlayer::FromSession(const SessionScript& session, const std::string& name, input::TouchScript& out,
                                 std::string& error) {
  // Built locally and moved to the caller only at the end, so an error leaves the caller's script
  // untouched.
  input::TouchScript script;
  auto command = [&](double t, std::vector<std::string> words) {
    input::InputEvent ev;
    ev.type = input::InputEventType::Command;
    ev.words = std::move(words);
    script.Add(t, std::move(ev));
  };
  command(0, {"ram", "8192", "4096"});
  command(0, {"online"});
  for (const SessionEvent& s : session.events) {
    const std::string at = name + ":" + std::to_string(s.line) + ": ";
    if (s.kind == "mission-start") continue;
    if (s.kind == "placement") {
      error = at + "placement " + s.values[0] + " has no button in the game (only --simulate-session plays it)";
      return false;
    }
    // The session's other claims have no button a session reaches: CLAIM is on the
    // reward screen, which only the won mission's gift button opens.
    if (s.kind == "rewarded" && s.values[0] != "Hint") {
      error = at + "rewarded " + s.values[0] +
              ": a session reaches the game's HINT button (rewarded Hint) only; play the reward screen's CLAIM "
              "with a touch script (press OpenRewardScreen, then rewarded TryCarVideo)";
      return false;
    }
    // These two are input event types of their own, since Play has no word for them.
    if (s.kind == "background" || s.kind == "foreground") {
      input::InputEvent ev;
      ev.type = s.kind == "background" ? input::InputEventType::Background : input::InputEventType::Foreground;
      script.Add(s.time, ev);
      continue;
    }
    // A rewarded event with the value Hint becomes {"rewarded", "Hint"}, which Play turns into a
    // press of PlayTutorial. Other kinds are passed on unchecked, and Play warns about one it does
    // not know.
    std::vector<std::string> words{s.kind};
    words.insert(words.end(), s.values.begin(), s.values.end());
    command(s.time, std::move(words));
  }
  out = std::move(script);
  return true;
}
