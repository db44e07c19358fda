#pragma once
// The character carousel: the entries (the children of this object, in order)
// sit at evenly spaced scroll positions 0..1 of a horizontal scroll bar. While
// the finger is up the bar eases toward the entry it is nearest to, ten percent
// of the way each frame, so the carousel snaps to an entry; the centred entry is
// enlarged and its image tinted. Arrows, taps on entries and the select button
// move to an entry and select it through CharacterSelection.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Math.h"

class CharacterSelection;
namespace ui {
class Button;
}

class swipe : public engine::Component {
 public:
  // 0: tint of the images of the entries not centred; 1: tint of the centred entry's image.
  std::vector<engine::Color> colors{engine::Color{0.55f, 0.55f, 0.6f, 1}, engine::Color::White()};
  engine::Ref<engine::Object> scrollbar;     // carries the carousel's scroll bar (value 0..1)
  engine::Ref<engine::Object> imageContent;  // child i: character i's image holder; its child 0 is tinted
  std::vector<float> pos;                    // scroll position of each entry, rebuilt every frame
  engine::Ref<CharacterSelection> charSelection;
  int CharacterIndex = 0;          // the centred entry
  int PreviousCharacterIndex = 0;  // the entry selected before

  static void Describe(engine::TypeBuilder<swipe>& t);

  // --- Hooks. ---
  // Snaps to the stored character a quarter second later (once the positions exist).
  void Start() override;
  // Positions, the transition window, the snap and the centred entry's look.
  void Update() override;

  // --- Operations (bound to the carousel's buttons and arrows). ---
  // Moves to an entry and selects it (a second selection of a locked one asks for the unlock).
  void ChooseCharacter(int characterIndex);
  // Selects the centred entry (same two-selection rule).
  void SelectScrollerCharacter();
  // One entry to the left / right, selected; never asks for an unlock.
  void LeftFunc();
  void RightFunc();
  // A tap on an entry's button found by its position among its siblings; never asks for an unlock.
  void WhichBtnClicked(ui::Button* btn);

  // The scroll position the carousel is heading to.
  float scrollTarget() const { return scroll_pos; }
  // The last index the right arrow moves to.
  int LastIndex() const;

 private:
  void SetScroller();
  void StartTransition(int index, bool byButton);
  void GecisiDuzenle(float distance, const std::vector<float>& positions, ui::Button* btn);
  float ScrollValue() const;
  void SetScrollValue(float v);
  static void ScaleToward(engine::Object* o, float s);

  float scroll_pos = 0;
  bool runIt = false;
  float time = 0;
  engine::Ref<ui::Button> takeTheBtn;
  int btnNumber = 0;
  bool isBtnAvailable = false;
};
