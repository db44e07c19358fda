#pragma once
// A horizontal scroll view: a press inside its rectangle and a drag move its
// `content` sideways with the pointer, and the `horizontalScrollbar` follows (0:
// the content's left end under the view's left edge, 1: its right end under the
// right edge). Setting the bar's value from code moves the content too, so the
// bar is the one place the scroll position lives.
//
// A press that starts on a button inside the view still drags the view once the
// pointer has moved more than `dragThreshold` pixels sideways; the button then
// takes no click.
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Math.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace ui {

class RectTransform;
class Scrollbar;

class ScrollRect : public engine::Component {
 public:
  // The moved child: its anchored x is set from the bar's value every frame.
  engine::Ref<RectTransform> content;
  engine::Ref<Scrollbar> horizontalScrollbar;
  // How far the content moves for the full bar, in the view's own units; 0
  // takes the content's width minus the view's width.
  float travel = 0;
  // Sideways pointer movement, in pixels, after which a press on a button inside turns into a drag.
  float dragThreshold = 12;
  bool interactable = true;

  static void Describe(engine::TypeBuilder<ScrollRect>& t);

  // Places the content for the bar's value.
  void LateUpdate() override;

  // The content's travel for the full bar, in the view's own units.
  float contentTravel() const;

  // --- Used by the UI system. ---
  void BeginDrag(engine::Vec2 pointer);
  void Drag(engine::Vec2 pointer);
  void EndDrag() { dragging_ = false; }
  bool dragging() const { return dragging_; }

 private:
  bool dragging_ = false;
  float startX_ = 0, startValue_ = 0;
};

}  // namespace ui
