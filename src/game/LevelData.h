#pragma once
// One mission's cast: a copy of every selectable character placed in this stage
// (and second copies for a two-character mission), the camera targets, the
// mission's virtual camera, an optional tutorial panel and the one-line goal
// text that the gameplay screen shows under the level badge. On its first frame
// it shows the chosen character and aims the camera at it.
#include <string>
#include <vector>

#include "platform/camrig/VirtualCamera.h"
#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"

class LevelData : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Object>> characters;       // per character index, inactive until chosen
  std::vector<engine::Ref<engine::Object>> charactersList2;  // second copies (two-character missions)
  bool istwoCharacter = false;                               // two characters on stage
  engine::Ref<engine::Object> currentCharacter;              // the active copy from characters
  engine::Ref<engine::Object> currentCharacter2;             // the active copy from charactersList2
  std::vector<engine::Ref<engine::Object>> cameraTarget;     // per character index, what the camera follows
  engine::Ref<camrig::VirtualCamera> rigVCam;                // the mission's camera
  bool isCamTarget = false;                                  // false: the camera aim is left as the scene sets it
  engine::Ref<engine::Object> tutorialPanel;                 // optional hint panel
  std::string goalText;                                      // what to do here, one short line (GameManager shows it)

  static void Describe(engine::TypeBuilder<LevelData>& t);

  // --- Hooks. ---
  // Shows the chosen character (and its second copy), then aims the camera.
  void Start() override;

  // --- Operations. ---
  // Points the mission camera's follow and look-at targets at the chosen character's target.
  void CamTarget();
  // The stored "CurrentCharacter", or 0 (logged once per mission) when this
  // mission has no copy of it.
  int ChosenCharacter();

 private:
  bool fallbackLogged_ = false;
};
