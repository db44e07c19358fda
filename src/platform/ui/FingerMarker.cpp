/*
 * Each update decides whether the marker is drawn and, if so, moves it to the pointer; a hidden
 * marker stays where it was.
 */
#include "platform/ui/FingerMarker.h"

#include "platform/engine/ComponentType.h"
#include "platform/engine/Object.h"
#include "platform/input/Input.h"

namespace ui {

void FingerMarker::Describe(engine::TypeBuilder<FingerMarker>& t) {
  t.Field("onlyWhileHeld", &FingerMarker::onlyWhileHeld);
}
RG_COMPONENT(FingerMarker)

void FingerMarker::Update() {
  shown_ = !onlyWhileHeld || input::Input::GetMouseButton(0);
  if (!shown_) return;
  const engine::Vec2 p = input::Input::mousePosition();
  // The pointer gives only x and y, so the object keeps its depth.
  object().SetPosition({p.x, p.y, object().position().z});
}

}  // namespace ui
