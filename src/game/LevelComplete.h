#pragma once
// The level-complete reward screen: when its object becomes active it offers one
// character the player does not use, drawn at random, on its showcase stage
// with its own camera. Claiming plays a rewarded ad and, once the reward is
// earned, makes that character the current one as a trial (the player's own
// "DefaultCharacter" stays); declining goes back to the default character. Both
// exits leave through the loading panel to the scene "GamePlay".
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"

class LevelComplete : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Object>> characters;  // one showcase copy per character index
  engine::Ref<engine::Object> Loading;                  // the loading panel (LoadingManager)
  engine::Ref<engine::Object> characterObj;             // the showcase stage, shown with the offer
  engine::Ref<engine::Object> levelCompleteCamera;      // the showcase camera, shown with the offer

  static void Describe(engine::TypeBuilder<LevelComplete>& t);

  // --- Hooks. ---
  // Reads the current character, hides every copy and draws the offer.
  void Start() override;

  // --- Operations (the screen's buttons). ---
  // Back to the player's own default character, through the loading panel.
  void NoThanks();
  // Asks for the rewarded ad of the offer (needs network reachability); the
  // offer becomes the current character only when the reward is earned.
  void ClaiNow();

  // The character offered; -1 when there was none to offer.
  int offered() const { return newCharacterIndex; }

 private:
  void GetRandomCharacter();
  // The completion action of the claim ad.
  void CallBackToClaimNow();
  // Hides the banners and loads "GamePlay" behind the loading panel.
  void Leave();

  int newCharacterIndex = -1;
  int oldCharacterIndex = 0;
  bool leaving_ = false;  // an exit was taken; the other does nothing
};
