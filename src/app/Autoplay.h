#pragma once
// Headless autoplay: plays missions of the stored cycle with their solution
// tracks (scripted touch timelines under <assets>/tracks/mission_NN.txt for
// "GamePlay Puppet" and kit_mission_NN.txt for "GamePlay", in the touch script format; times count from the mission's
// first frame; finger positions are stage coordinates, world x and y on the plane z = 0, mapped to the screen through
// the main camera as each event falls due), prints one line per won mission and asks the engine to quit after the
// requested number.
//
// It is both the input source of the headless input system and an engine
// subsystem that watches the mission flow at the end of every frame.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/engine/Handle.h"
#include "platform/engine/Math.h"
#include "platform/engine/Subsystem.h"
#include "platform/input/InputEvent.h"
#include "platform/input/TouchScript.h"

class GameManager;

class Autoplay : public input::InputSource, public engine::Subsystem {
 public:
  struct Won {
    int mission;         // the mission index played
    double gameSeconds;  // game time from the mission's first frame to the winning death
    int deaths;          // characters dead when it was won
  };

  // Plays `missions` missions; a mission not won within `timeoutSeconds` of game time fails the run.
  explicit Autoplay(int missions, float timeoutSeconds = 60, std::FILE* out = stdout);

  // Delivers the current mission's track events that are due.
  void Poll(double realTime, std::vector<input::InputEvent>& out) override;
  // Follows the mission flow: new mission, won mission, timeout, done.
  void EndFrame() override;

  // True once every mission was won, or one failed.
  bool finished() const { return finished_; }
  // 0 when every requested mission was won.
  int exitCode() const { return failed_ ? 1 : 0; }
  const std::vector<Won>& won() const { return won_; }
  // The track file for a mission index of a gameplay scene.
  static std::string TrackPath(int mission, const std::string& scene = "GamePlay Puppet");

  // Plays every track this much later (seconds; negative: earlier), as a
  // player's timing would vary.
  double trackTimeShift = 0;
  // Moves every finger position of the tracks by this many pixels.
  engine::Vec2 trackPixelOffset;

 private:
  void BeginMission(GameManager& gm);
  // True while a full-screen ad or the ad loading panel is up.
  static bool ScreenTakenByAd();
  void Fail(const std::string& why);

  int target_;
  float timeout_;
  std::FILE* out_;
  engine::Ref<GameManager> current_;
  input::TouchScript script_;
  double scriptStartReal_ = 0;
  double missionStartGame_ = 0;
  bool wonThisMission_ = false;
  bool releaseHeldTouch_ = false;  // a touch still held from the previous mission
  bool finished_ = false;
  bool heldForAd_ = false;   // the game is held still under an ad
  float scaleBeforeAd_ = 1;  // the time scale to go back to after the ad
  bool failed_ = false;
  std::vector<Won> won_;
};
