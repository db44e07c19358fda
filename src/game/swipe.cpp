/*
 * Scrolls a row of entries by keeping a target, scroll_pos, and easing the scroll bar toward the
 * entry nearest to it in Update. Arrows, taps and the stored choice set the target through
 * StartTransition; a held pointer works the other way and takes the target from the bar. Update
 * then derives CharacterIndex from the target, and the arrows and the select operation start from
 * that index. Update also fills pos, so it must have run once before a transition can move the
 * target.
 */
#include "game/swipe.h"

#include <algorithm>

#include "game/CharacterSelection.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Scrollbar.h"

void swipe::Describe(engine::TypeBuilder<swipe>& t) {
  t.Field("colors", &swipe::colors)
      .Field("scrollbar", &swipe::scrollbar)
      .Field("imageContent", &swipe::imageContent)
      .Field("charSelection", &swipe::charSelection)
      .Field("CharacterIndex", &swipe::CharacterIndex)
      .Field("PreviousCharacterIndex", &swipe::PreviousCharacterIndex)
      .Operation("SetScroller", &swipe::SetScroller)
      .Operation("ChooseCharacter", &swipe::ChooseCharacter)
      .Operation("SelectScrollerCharacter", &swipe::SelectScrollerCharacter)
      .Operation("LeftFunc", &swipe::LeftFunc)
      .Operation("RightFunc", &swipe::RightFunc);
}

// With pos still empty, StartTransition would keep the old target and the stored character would
// not be reached, hence the delay.
void swipe::Start() { Invoke("SetScroller", 0.25f); }

int swipe::LastIndex() const { return object().childCount() - 1; }

float swipe::ScrollValue() const {
  auto* bar = scrollbar ? scrollbar->GetComponent<ui::Scrollbar>() : nullptr;
  // Without a bar the target stands in for its value, so reading it back leaves scroll_pos
  // unchanged.
  return bar ? bar->value : scroll_pos;
}

void swipe::SetScrollValue(float v) {
  if (auto* bar = scrollbar ? scrollbar->GetComponent<ui::Scrollbar>() : nullptr) bar->SetValue(v);
}

void swipe::ScaleToward(engine::Object* o, float s) {
  if (!o) return;
  const engine::Vec3 c = o->localScale();
  // Closes a tenth of the remaining gap per call: from 1.0 toward 1.2 gives 1.02, then 1.038.
  o->SetLocalScale({c.x + (s - c.x) * 0.1f, c.y + (s - c.y) * 0.1f, 0});
}

void swipe::StartTransition(int index, bool byButton) {
  btnNumber = index;
  time = 0;
  scroll_pos = index >= 0 && index < int(pos.size()) ? pos[std::size_t(index)] : scroll_pos;
  isBtnAvailable = byButton;
  runIt = true;
}

void swipe::SetScroller() {
  const int stored = engine().prefs().GetInt("CurrentCharacter");
  // The inner max keeps the upper bound at 0 when there are no entries, as clamp needs low <=
  // high. A stored 7 with four entries becomes 3.
  StartTransition(std::clamp(stored, 0, std::max(0, LastIndex())), false);
  PreviousCharacterIndex = btnNumber;
}

void swipe::ChooseCharacter(int characterIndex) {
  if (characterIndex < 0 || characterIndex > LastIndex()) return;
  btnNumber = characterIndex;
  if (charSelection) charSelection->SetSelectedState(characterIndex);
  StartTransition(characterIndex, false);
  PreviousCharacterIndex = characterIndex;
}

void swipe::SelectScrollerCharacter() {
  if (charSelection) charSelection->SetSelectedState(CharacterIndex);
  PreviousCharacterIndex = CharacterIndex;
}

void swipe::LeftFunc() {
  if (CharacterIndex <= 0) return;
  CharacterIndex -= 1;
  btnNumber = CharacterIndex;
  // Cleared before the selection, unlike in ChooseCharacter, so an arrow press does not count as
  // the second selection of a locked entry.
  if (charSelection) charSelection->counter = 0;
  PreviousCharacterIndex = CharacterIndex;
  if (charSelection) charSelection->SetSelectedState(CharacterIndex);
  StartTransition(CharacterIndex, false);
}

void swipe::RightFunc() {
  // The last entry is the stop, however many characters the carousel holds.
  if (CharacterIndex >= LastIndex()) return;
  CharacterIndex += 1;
  btnNumber = CharacterIndex;
  if (charSelection) charSelection->counter = 0;
  PreviousCharacterIndex = CharacterIndex;
  if (charSelection) charSelection->SetSelectedState(CharacterIndex);
  StartTransition(CharacterIndex, false);
}

void swipe::WhichBtnClicked(ui::Button* btn) {
  if (!btn) return;
  // The name marks the button for the sibling search below. Passing true to StartTransition lets
  // GecisiDuzenle take the mark off again.
  btn->object().SetName("clicked");
  engine::Object* parent = btn->object().parent();
  if (!parent) return;
  for (int i = 0; i < parent->childCount(); ++i) {
    if (parent->child(i)->name() != "clicked") continue;
    takeTheBtn.Reset(btn);
    if (charSelection) charSelection->counter = 0;
    PreviousCharacterIndex = i;
    if (charSelection) charSelection->SetSelectedState(i);
    StartTransition(i, true);
  }
}

void swipe::GecisiDuzenle(float distance, const std::vector<float>& positions, ui::Button* btn) {
  const float target = btnNumber >= 0 && btnNumber < int(positions.size()) ? positions[std::size_t(btnNumber)] : 0;
  for (float p : positions)
    if (p - distance / 2 < scroll_pos && scroll_pos < p + distance / 2) {
      const float v = ScrollValue();
      // The frame time is the share of the gap to close; the clamp keeps a frame longer than a
      // second from overshooting the target.
      SetScrollValue(v + (target - v) * std::clamp(engine::Time::deltaTime(), 0.0f, 1.0f));
    }
  // The clicked button gets its name back, so the next click can be found.
  if (isBtnAvailable && btn) btn->object().SetName(".");
}

void swipe::Update() {
  const int n = object().childCount();
  // One entry has the whole bar to itself; no step between entries to divide by.
  const float step = n > 1 ? 1.0f / float(n - 1) : 1.0f;
  std::vector<float> fresh(std::size_t(std::max(0, n)), 0.0f);
  if (runIt) {
    // The transition runs on the positions as just rebuilt (all at 0), so it
    // only acts near the left end; the snap below does the rest.
    GecisiDuzenle(step, fresh, takeTheBtn.get());
    time += engine::Time::deltaTime();
    if (time > 1.0f) {
      time = 0;
      runIt = false;
    }
  }
  pos = std::move(fresh);
  // Five entries give a step of 0.25 and positions 0, 0.25, 0.5, 0.75 and 1, each with a band of
  // 0.125 on either side.
  for (int i = 0; i < n; ++i) pos[std::size_t(i)] = step * float(i);
  const float half = step * 0.5f;
  if (input::Input::GetMouseButton(0)) {
    // The bar leads while the pointer is down, so on release the snap starts from where the drag
    // left it.
    scroll_pos = ScrollValue();
  } else {
    for (int i = 0; i < n; ++i)
      if (pos[std::size_t(i)] - half < scroll_pos && scroll_pos < pos[std::size_t(i)] + half) {
        const float v = ScrollValue();
        // scroll_pos is not moved here, so the same entry stays chosen while the bar eases in. A
        // gap of 0.25 shrinks to 0.225 in the first frame.
        SetScrollValue(v + (pos[std::size_t(i)] - v) * 0.1f);
      }
  }
  const engine::Color off = colors.size() > 0 ? colors[0] : engine::Color::White();
  // The list may be shorter than two: one colour then tints all images, and none gives white.
  const engine::Color on = colors.size() > 1 ? colors[1] : off;
  for (int i = 0; i < n; ++i) {
    const bool centred = pos[std::size_t(i)] - half < scroll_pos && scroll_pos < pos[std::size_t(i)] + half;
    // Holders may be fewer than entries or carry no image; the null results are accepted by
    // ScaleToward and by the test before tinting.
    engine::Object* holder = imageContent && i < imageContent->childCount() ? imageContent->child(i) : nullptr;
    ui::Image* img = holder && holder->childCount() > 0 ? holder->child(0)->GetComponent<ui::Image>() : nullptr;
    if (centred) CharacterIndex = i;
    ScaleToward(object().child(i), centred ? 1.2f : 0.85f);
    ScaleToward(holder, centred ? 1.4f : 0.85f);
    if (img) img->color = centred ? on : off;
  }
}

RG_COMPONENT(swipe)
