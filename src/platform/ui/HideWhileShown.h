#pragma once
// Hides other objects while its own object is shown: a full-screen panel that
// lets the 3D view through keeps the screen under it clear of the buttons and
// labels it covers. Only the objects it hid are shown again when it goes.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace ui {

class HideWhileShown : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Object>> objects;  // hidden while this object is shown

  static void Describe(engine::TypeBuilder<HideWhileShown>& t);

  void OnEnable() override;
  void OnDisable() override;

 private:
  std::vector<engine::Ref<engine::Object>> hid_;
};

}  // namespace ui
