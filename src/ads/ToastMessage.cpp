/*
 * Puts a short text on the screen by cloning a prefab, filling the clone in and scheduling its
 * destruction. Every ShowMessage overload goes through Show first and calls RemoveClone only when
 * Show returned a clone, so a failed copy schedules nothing. No list of live toasts is kept, so
 * nothing here can replace or cancel one that is already up.
 */
#include "ads/ToastMessage.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

engine::Object* ToastMessage::Show(const std::string& message, Position position) {
  engine::Object* clone = engine::Resources::Instantiate("ToastMessagePrefab");
  if (!clone) return nullptr;
  // Each lookup tolerates a missing parent, so a prefab of the wrong shape ends in the single
  // check below instead of a null dereference.
  engine::Object* panel = clone->childCount() > 0 ? clone->child(0) : nullptr;
  engine::Object* textObj = panel && panel->childCount() > 0 ? panel->child(0) : nullptr;
  ui::Text* text = textObj ? textObj->GetComponentInChildren<ui::Text>(true) : nullptr;
  ui::RectTransform* rect = panel ? panel->GetComponent<ui::RectTransform>() : nullptr;
  if (!text || !rect) {
    engine::Log::Error("ToastMessage: \"ToastMessagePrefab\" lacks its panel (child 0) or text (panel child 0)");
    // The clone already exists here, so returning null alone would leave it in the scene with no
    // removal scheduled.
    engine::Engine::Get().Destroy(clone);
    return nullptr;
  }
  text->SetText(message);
  SetPosition(*rect, position);
  return clone;
}

void ToastMessage::ShowMessage(const std::string& message) {
  if (engine::Object* c = Show(message, Position::bottom)) RemoveClone(c, Time::oneSecond);
}

void ToastMessage::ShowMessage(const std::string& message, float seconds) {
  if (engine::Object* c = Show(message, Position::bottom)) RemoveClone(c, seconds);
}

void ToastMessage::ShowMessage(const std::string& message, Position position, Time time) {
  if (engine::Object* c = Show(message, position)) RemoveClone(c, time);
}

void ToastMessage::SetPosition(ui::RectTransform& rectTransform, Position position) {
  if (position == Position::top) {
    // Both anchors are the same point, so the offset counts from the middle of the top edge and a
    // negative y moves the panel down.
    rectTransform.SetAnchors({0.5f, 1}, {0.5f, 1});
    rectTransform.SetAnchoredPosition({0.5f, -100});
  } else {
    rectTransform.SetAnchors({0.5f, 0}, {0.5f, 0});
    rectTransform.SetAnchoredPosition({0.5f, 100});
  }
}

void ToastMessage::RemoveClone(engine::Object* clone, float time) {
  if (clone) engine::Engine::Get().Destroy(clone, time);
}

void ToastMessage::RemoveClone(engine::Object* clone, Time time) {
  // The enum values do not equal the durations (oneSecond is 2, threeSecond is 0), so they are
  // mapped, not cast.
  float seconds = time == Time::oneSecond ? 1.0f : time == Time::twoSecond ? 2.0f : 3.0f;
  RemoveClone(clone, seconds);
}
