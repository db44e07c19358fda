#pragma once
// Marks a UI rectangle that covers the screen from above the game's own UI (an
// ad banner drawn by its network's view). Controls with a KeepClear move out
// from under every cover on screen; when the cover goes, they return.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/ui/RectTransform.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace ui {

class ScreenCover : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<ScreenCover>& t);

  // The screen rectangles (pixels, origin bottom-left) of the covers on screen
  // now, each laid out by its own canvas first so a cover built this frame
  // counts at once. Covers without a RectTransform are skipped.
  static std::vector<Rect> ScreenRects();
};

}  // namespace ui
