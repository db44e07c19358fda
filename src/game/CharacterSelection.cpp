/*
 * Runs the selection panel on stored settings: one unlock flag per character and the chosen index.
 * SetSelectedState is the centre: it resets models and badges through CheckCharacterState, then
 * either stores an unlocked choice or counts a locked one. A repeated locked choice leads to
 * UnlockCharacter and a rewarded ad, whose callback stores the flag and enters SetSelectedState
 * again, this time on the unlocked path. CloseSelection carries the stored choice into the
 * mission's LevelData.
 */
#include "game/CharacterSelection.h"

#include <string>

#include "ads/RemoteValues.h"
#include "game/GameManager.h"
#include "game/LevelData.h"
#include "game/swipe.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/host/DeviceNetwork.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

void CharacterSelection::Describe(engine::TypeBuilder<CharacterSelection>& t) {
  // unlockedCharacters is loaded from stored settings, never from scene data.
  t.Field("Characters", &CharacterSelection::Characters)
      .Field("characterIndex", &CharacterSelection::characterIndex)
      .Field("characterBtns", &CharacterSelection::characterBtns)
      .Field("selectedState", &CharacterSelection::selectedState)
      .Field("unlockedState", &CharacterSelection::unlockedState)
      .Field("_swipe", &CharacterSelection::_swipe)
      .Field("manager", &CharacterSelection::manager)
      .Field("counter", &CharacterSelection::counter)
      .Field("selectLabel", &CharacterSelection::selectLabel)
      .Field("selectIcon", &CharacterSelection::selectIcon)
      .Field("selectSprite", &CharacterSelection::selectSprite)
      .Field("unlockSprite", &CharacterSelection::unlockSprite)
      .Operation("CheckCharacterState", &CharacterSelection::CheckCharacterState)
      .Operation("SetSelectedState", &CharacterSelection::SetSelectedState)
      .Operation("UnlockCharacter", &CharacterSelection::UnlockCharacter)
      .Operation("CloseSelection", &CharacterSelection::CloseSelection)
      .Operation("BackFromShop", &CharacterSelection::BackFromShop);
}

namespace {
// The stored value 1 under this key means unlocked; character 3 uses "Char3".
std::string CharKey(int i) { return "Char" + std::to_string(i); }
}  // namespace

void CharacterSelection::Start() {
  engine::Prefs& prefs = engine().prefs();
  // Written before CheckUnlockedCharacters reads the flags, so character 0 counts as unlocked from
  // the first run.
  prefs.SetInt("Char0", 1);
  unlockedCharacters.assign(characterBtns.size(), false);
  CheckUnlockedCharacters();
  CheckCharacterState();
  SetSelectedState(prefs.GetInt("CurrentCharacter"));
  if (manager) manager->isInGamePlay = false;
}

void CharacterSelection::Update() {
  if (!_swipe) return;
  const int centred = _swipe->CharacterIndex;
  const bool unlocked = IsUnlocked(centred);
  const char* label = !unlocked                                                ? "UNLOCK"
                      : centred == engine().prefs().GetInt("CurrentCharacter") ? "SELECTED"
                                                                               : "SELECT";
  // Comparing first means SetText runs only when the label changes, not every frame.
  if (ui::Text* t = selectLabel.get(); t && t->text != label) t->SetText(label);
  if (ui::Image* i = selectIcon.get()) i->sprite = unlocked ? selectSprite : unlockSprite;
}

bool CharacterSelection::IsUnlocked(int char_index) const {
  // An index outside the list reads as locked, so callers may pass unchecked indices, even before
  // Start has sized the list.
  return char_index >= 0 && char_index < int(unlockedCharacters.size()) && unlockedCharacters[std::size_t(char_index)];
}

void CharacterSelection::SetActiveChild(engine::Object* button, int child, bool active) {
  // A missing button or one with too few children is skipped, so badges are optional.
  if (button && child < button->childCount()) button->child(child)->SetActive(active);
}

void CharacterSelection::CheckUnlockedCharacters() {
  engine::Prefs& prefs = engine().prefs();
  // The loop below indexes this list by button, so it must be at least as long; growing it keeps
  // the flags already set.
  if (unlockedCharacters.size() < characterBtns.size()) unlockedCharacters.resize(characterBtns.size(), false);
  for (int i = 0; i < count(); ++i) {
    // Flags are only raised here: a stored value other than 1 leaves the flag in memory as it was.
    if (prefs.GetInt(CharKey(i)) != 1) continue;
    unlockedCharacters[std::size_t(i)] = true;
    engine::Object* b = characterBtns[std::size_t(i)].get();
    SetActiveChild(b, 0, false);
    SetActiveChild(b, 2, true);
  }
}

// Only an unlocked button can receive the selected look, so resetting the unlocked ones is enough
// to erase the previous selection. Models and buttons are walked separately because their lists
// may differ in length.
void CharacterSelection::CheckCharacterState() {
  for (std::size_t i = 0; i < Characters.size(); ++i)
    if (engine::Object* m = Characters[i].get(); m && m->activeSelf()) m->SetActive(false);
  for (int i = 0; i < count(); ++i) {
    if (!IsUnlocked(i)) continue;
    engine::Object* b = characterBtns[std::size_t(i)].get();
    if (!b) continue;
    if (auto* img = b->GetComponent<ui::Image>()) img->sprite = unlockedState;
    SetActiveChild(b, 1, false);
    SetActiveChild(b, 2, true);
  }
}

void CharacterSelection::SetSelectedState(int char_index) {
  // Runs before the range check, so an invalid index leaves all showcase models hidden.
  CheckCharacterState();
  if (char_index < 0 || char_index >= count()) {
    engine::Log::Warning("CharacterSelection: no character " + std::to_string(char_index) + " (" +
                         std::to_string(count()) + " characters)");
    return;
  }
  // The player sees the model, locked or not.
  if (char_index < int(Characters.size()) && Characters[std::size_t(char_index)])
    Characters[std::size_t(char_index)]->SetActive(true);
  if (IsUnlocked(char_index)) {
    engine::Prefs& prefs = engine().prefs();
    prefs.SetInt("CurrentCharacter", char_index);
    prefs.SetInt("DefaultCharacter", char_index);
    engine::Object* b = characterBtns[std::size_t(char_index)].get();
    if (b)
      if (auto* img = b->GetComponent<ui::Image>()) img->sprite = selectedState;
    // The reset above left this button with its unlocked badge on and its selected badge off;
    // these two calls swap them.
    SetActiveChild(b, 2, false);
    SetActiveChild(b, 1, true);
    counter = 0;
    return;
  }
  // Without a carousel, -1 matches no valid index, so counter stays at 1 and no ad is requested
  // from here.
  const int previous = _swipe ? _swipe->PreviousCharacterIndex : -1;
  if (char_index == previous) {
    // Choosing locked character 3 after another one sets counter to 1; choosing it again while
    // PreviousCharacterIndex is 3 makes it 2 and requests the ad.
    counter += 1;
    // Not reset here: only the earned reward resets it.
    if (counter >= 2) UnlockCharacter(char_index);
  } else {
    counter = 1;
  }
}

void CharacterSelection::UnlockCharacter(int char_index) {
  // Checked again here because this is also a registered operation and can be called without
  // SetSelectedState.
  if (IsUnlocked(char_index) || char_index < 0 || char_index >= count()) return;
  if (host::DeviceNetwork::Reachability() == host::NetworkReachability::NotReachable) return;
  RemoteValues* rv = RemoteValues::Instance.get();
  if (!rv) {
    engine::Log::Error("CharacterSelection: no RemoteValues is running; the unlock ad cannot be asked for");
    return;
  }
  // Set before the ad is requested, since the completion action takes no index and reads it from
  // here.
  tempCharIndex = char_index;
  // The reward may arrive after this panel's scene is gone: the handle then reads empty.
  engine::Ref<CharacterSelection> self(this);
  rv->UnlockVehicle_Rewarded_Ad([self] {
    if (CharacterSelection* s = self.get()) s->CallBackToUnlockCharacter();
  });
}

// The order matters: the flag must be stored before CheckUnlockedCharacters loads it, and loaded
// before SetSelectedState, which would otherwise count another locked selection.
void CharacterSelection::CallBackToUnlockCharacter() {
  counter = 0;
  engine().prefs().SetInt(CharKey(tempCharIndex), 1);
  CheckUnlockedCharacters();
  SetSelectedState(tempCharIndex);
}

void CharacterSelection::CloseSelection() {
  engine::Object* mission = manager ? manager->currentMission.get() : nullptr;
  LevelData* data = mission ? mission->GetComponent<LevelData>() : nullptr;
  if (!data) return;
  const int c = data->ChosenCharacter();
  if (data->currentCharacter) data->currentCharacter->SetActive(false);
  if (c < int(data->characters.size()) && data->characters[std::size_t(c)]) {
    data->currentCharacter = data->characters[std::size_t(c)];
    data->currentCharacter->SetActive(true);
  }
  // The second character uses the same index but its own list, which may be shorter than the
  // first.
  if (data->istwoCharacter) {
    if (data->currentCharacter2) data->currentCharacter2->SetActive(false);
    if (c < int(data->charactersList2.size()) && data->charactersList2[std::size_t(c)]) {
      data->currentCharacter2 = data->charactersList2[std::size_t(c)];
      data->currentCharacter2->SetActive(true);
    }
  }
  // Called last, once the character references have been replaced, so it works with the new
  // choice.
  data->CamTarget();
}

void CharacterSelection::BackFromShop() {
  if (RemoteValues* rv = RemoteValues::Instance.get()) rv->DirectControlled_Interstitial_Ad("Back_Shop_Int");
}

RG_COMPONENT(CharacterSelection)
