#pragma once
// The character selection panel's state: which characters are unlocked (stored
// "Char" + index), which one is selected (stored "CurrentCharacter" and
// "DefaultCharacter"), the carousel buttons' badges and the showcase models.
// A locked character is unlocked by a rewarded ad on the second selection of it
// in a row; closing the panel puts the stored character into the running mission.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"
#include "platform/render/Sprite.h"

class GameManager;
class swipe;
namespace ui {
class Image;
class Text;
}  // namespace ui

class CharacterSelection : public engine::Component {
 public:
  std::vector<bool> unlockedCharacters;                 // per character, loaded from stored settings
  std::vector<engine::Ref<engine::Object>> Characters;  // the showcase model of each character
  int characterIndex = 0;                               // scene value; not read
  // The carousel button of each character; its children: 0 lock badge,
  // 1 selected badge, 2 unlocked badge.
  std::vector<engine::Ref<engine::Object>> characterBtns;
  render::SpriteRef selectedState;   // button image of the selected character
  render::SpriteRef unlockedState;   // button image of an unlocked, unselected character
  engine::Ref<swipe> _swipe;         // the carousel
  engine::Ref<GameManager> manager;  // the mission controller
  int counter = 0;                   // selections in a row of the same locked character
  // The select button's label and icon, which say what it does for the centred
  // character: "SELECTED" (the stored one), "SELECT", or "UNLOCK" with the ad icon.
  engine::Ref<ui::Text> selectLabel;
  engine::Ref<ui::Image> selectIcon;
  render::SpriteRef selectSprite;  // the icon for SELECT and SELECTED
  render::SpriteRef unlockSprite;  // the icon for UNLOCK (a rewarded ad)

  static void Describe(engine::TypeBuilder<CharacterSelection>& t);

  // --- Hooks. ---
  // The first time the panel is shown: character 0 unlocked, badges and models
  // refreshed, the stored character selected, drags stopped while selecting.
  void Start() override;
  // Keeps the select button's label and icon in step with the centred character.
  void Update() override;

  // --- Operations. ---
  // Hides every showcase model and gives the unlocked buttons their unlocked look.
  void CheckCharacterState();
  // Shows character `char_index`; selects and stores it when unlocked, else counts
  // the selection and asks for the unlock on the second one in a row.
  void SetSelectedState(int char_index);
  // Starts the rewarded unlock of a locked character (needs network reachability).
  void UnlockCharacter(int char_index);
  // The panel closes: the stored character replaces the running mission's one.
  void CloseSelection();
  // Back from the shop: the shop's interstitial placement.
  void BackFromShop();

  // The number of characters (carousel buttons).
  int count() const { return int(characterBtns.size()); }
  bool IsUnlocked(int char_index) const;

 private:
  void CheckUnlockedCharacters();
  // The completion action of the unlock ad.
  void CallBackToUnlockCharacter();
  static void SetActiveChild(engine::Object* button, int child, bool active);

  int tempCharIndex = 0;  // the character whose unlock ad is running
};
