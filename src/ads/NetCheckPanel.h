#pragma once
// On the no-internet panel: holds game time still while the panel is shown.
#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"

class NetCheckPanel : public engine::Component {
 public:
  // The panel was shown: time scale 0 (physics and game-time timers stop).
  void OnEnable() override;
  // The panel was hidden: time scale 1, whatever it was before.
  void OnDisable() override;
};
