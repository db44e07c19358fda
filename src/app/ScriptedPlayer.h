#pragma once
// The scripted player of headless runs: plays the commands of a touch script
// (a mission won, a button pressed, the device's memory, connection and the
// stored purchase) in the real game, through the game's own flow and buttons,
// and turns a session script (the session simulator's format) into a touch
// script, so the same session plays in the simulator and in the game.
//
// "win" reports the current mission's quota of deaths to its controller, as
// dying characters do. The button commands press the shown, interactable button
// whose click calls the operation (restart: SETTINGS, then its restart button;
// character-panel: CHARACTERS; rewarded Hint: HINT; rewarded TryCarVideo: the
// reward screen's CLAIM; press OPERATION: any). A press while a full-screen ad or
// the ad loading panel takes the screen does nothing, as the finger's touch would
// land on the ad. Each command writes one log line starting "script: ".
#include <string>
#include <vector>

#include "ads/InterstitialAdHandler.h"
#include "platform/engine/Subsystem.h"
#include "platform/host/MemoryReportFile.h"
#include "platform/input/InputEvent.h"
#include "platform/input/TouchScript.h"

struct SessionScript;

class ScriptedPlayer : public engine::Subsystem {
 public:
  // With `holdUnderAds`, the game stands still (time scale 0) while an ad or the
  // loading panel takes the screen, as --autoplay holds it.
  explicit ScriptedPlayer(bool holdUnderAds = false) : holdUnderAds_(holdUnderAds) {}

  // Takes a Command event of the input system: played at the end of this frame,
  // after the frame's updates.
  void Queue(const input::InputEvent& e) { queued_.push_back(e.words); }
  // Plays a command now; false when it did nothing (logged why).
  bool Play(const std::vector<std::string>& words);
  void EndFrame() override;

  // The session as a touch script for the game: its events at their times, after
  // the simulator's starting device (8192 MB total, 4096 MB free, online) at time 0.
  // "mission-start" is left out (the game starts its missions itself); a
  // "placement" line, or a rewarded claim other than Hint (the only rewarded
  // button a session reaches), is an error naming the script's line.
  static bool FromSession(const SessionScript& session, const std::string& name, input::TouchScript& out,
                          std::string& error);

 private:
  bool Press(const std::string& operation, const char* argument = nullptr);
  bool Win();

  host::MemoryReportFile memory_;
  std::vector<std::vector<std::string>> queued_;
  bool holdUnderAds_;
  HoldUnderAds hold_;
};
