#include "platform/ui/ScreenCover.h"

#include <algorithm>

#include "platform/engine/ComponentType.h"
#include "platform/engine/Object.h"
#include "platform/render/SceneQuery.h"
#include "platform/ui/Canvas.h"

namespace ui {

void ScreenCover::Describe(engine::TypeBuilder<ScreenCover>&) {}
RG_COMPONENT(ScreenCover)

namespace {
// The canvas that draws `o`: the outermost one at or above it.
Canvas* RootCanvas(engine::Object& o) {
  Canvas* root = nullptr;
  for (engine::Object* p = &o; p; p = p->parent())
    if (auto* c = p->GetComponent<Canvas>()) root = c;
  return root;
}
}  // namespace

std::vector<Rect> ScreenCover::ScreenRects() {
  // Laying out a cover's canvas must not ask for the covers again.
  static bool busy = false;
  if (busy) return {};
  busy = true;
  std::vector<Rect> out;
  std::vector<Canvas*> laidOut;
  for (ScreenCover* c : render::detail::ActiveComponents<ScreenCover>()) {
    auto* rt = c->GetComponent<RectTransform>();
    if (!rt) continue;
    Canvas* canvas = RootCanvas(c->object());
    if (canvas && std::find(laidOut.begin(), laidOut.end(), canvas) == laidOut.end()) {
      canvas->LayoutTree();
      laidOut.push_back(canvas);
    }
    out.push_back(rt->screenRect());
  }
  busy = false;
  return out;
}

}  // namespace ui
