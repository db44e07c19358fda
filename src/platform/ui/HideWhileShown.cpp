/*
 * Enabling hides the listed objects that are active and records them; disabling shows just those
 * again, passing over any that are gone.
 */
#include "platform/ui/HideWhileShown.h"

#include "platform/engine/ComponentType.h"
#include "platform/engine/Object.h"

namespace ui {

void HideWhileShown::Describe(engine::TypeBuilder<HideWhileShown>& t) { t.Field("objects", &HideWhileShown::objects); }
RG_COMPONENT(HideWhileShown)

void HideWhileShown::OnEnable() {
  hid_.clear();
  for (auto& o : objects)
    if (o && o->activeSelf()) {
      o->SetActive(false);
      // An object listed twice is already inactive at its second turn, so it is recorded once.
      hid_.push_back(o);
    }
}

void HideWhileShown::OnDisable() {
  for (auto& o : hid_)
    if (o) o->SetActive(true);
  hid_.clear();
}

}  // namespace ui
