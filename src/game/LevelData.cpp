/*
 * Shows the player's chosen character in a mission and points the camera rig at it. Start
 * activates the copy, or one from each list in a two-character mission, and then calls CamTarget.
 * Both get the index from ChosenCharacter, so the camera target matches the character shown.
 */
#include "game/LevelData.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

void LevelData::Describe(engine::TypeBuilder<LevelData>& t) {
  t.Field("characters", &LevelData::characters)
      .Field("charactersList2", &LevelData::charactersList2)
      .Field("istwoCharacter", &LevelData::istwoCharacter)
      .Field("currentCharacter", &LevelData::currentCharacter)
      .Field("currentCharacter2", &LevelData::currentCharacter2)
      .Field("cameraTarget", &LevelData::cameraTarget)
      .Field("rigVCam", &LevelData::rigVCam)
      .Field("isCamTarget", &LevelData::isCamTarget)
      .Field("tutorialPanel", &LevelData::tutorialPanel)
      .Field("goalText", &LevelData::goalText)
      .Operation("CamTarget", &LevelData::CamTarget);
}

int LevelData::ChosenCharacter() {
  int c = engine().prefs().GetInt("CurrentCharacter");
  // In a two-character mission the index must exist in both lists. With 10 and 8 copies, character
  // 9 falls back to 0 for both, so the pair stays matched.
  bool inRange = c >= 0 && c < int(characters.size()) && (!istwoCharacter || c < int(charactersList2.size()));
  if (inRange) return c;
  if (!fallbackLogged_) {
    fallbackLogged_ = true;
    engine::Log::Warning("LevelData on \"" + object().name() + "\": stored CurrentCharacter " + std::to_string(c) +
                         " has no copy in this mission (" + std::to_string(characters.size()) +
                         " characters); showing character 0");
  }
  // Returned even when the lists are empty, which is why callers still compare the index with the
  // list size.
  return 0;
}

void LevelData::Start() {
  int c = ChosenCharacter();
  if (c < int(characters.size()) && characters[std::size_t(c)]) {
    currentCharacter = characters[std::size_t(c)];
    currentCharacter->SetActive(true);
  }
  if (istwoCharacter && c < int(charactersList2.size()) && charactersList2[std::size_t(c)]) {
    currentCharacter2 = charactersList2[std::size_t(c)];
    currentCharacter2->SetActive(true);
  }
  CamTarget();
}

void LevelData::CamTarget() {
  if (!isCamTarget) return;
  // Resolved again instead of taken from Start, because this is also an operation that can be
  // called on its own.
  int c = ChosenCharacter();
  if (!rigVCam || c >= int(cameraTarget.size())) return;
  engine::Object* target = cameraTarget[std::size_t(c)].get();
  rigVCam->SetFollow(target);
  rigVCam->SetLookAt(target);
}

RG_COMPONENT(LevelData)
