#pragma once
// A horizontal scroll bar: a handle sliding along the object's rectangle; value
// 0 puts the handle at the left end, 1 at the right. A press on the bar and a
// drag move the handle with the pointer (the value follows); code may set the
// value at any time. The handle is drawn from the `handle` object's Image (or a
// plain rectangle of `handleColor` when there is none).
#include <functional>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Math.h"
#include "platform/ui/RectTransform.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace ui {

class Scrollbar : public engine::Component {
 public:
  // 0..1.
  float value = 0;
  // The handle's width as a fraction of the bar (0..1).
  float size = 0.2f;
  bool interactable = true;
  // Optional handle object (a child with a RectTransform, and usually an Image).
  engine::Ref<RectTransform> handle;
  engine::Color handleColor{1, 1, 1, 1};

  static void Describe(engine::TypeBuilder<Scrollbar>& t);

  // Sets the value, clamped to 0..1; calls onValueChanged when it changes.
  void SetValue(float v);
  // The handle's screen rectangle for the current value.
  Rect handleScreenRect() const;
  // Called with the new value whenever it changes.
  std::function<void(float)> onValueChanged;

  // --- Used by the UI system. ---
  // Starts (pointer down on the bar) and continues a drag at pointer x.
  void BeginDrag(engine::Vec2 pointer);
  void Drag(engine::Vec2 pointer);
  bool dragging() const { return dragging_; }
  void EndDrag() { dragging_ = false; }

 private:
  float ValueAt(float pointerX) const;
  bool dragging_ = false;
  float grabOffset_ = 0;
};

}  // namespace ui
