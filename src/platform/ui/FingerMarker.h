#pragma once
// A screen-space marker (a UI object, usually a small Image) that follows the
// primary pointer while it is held and hides its graphics while it is not.
#include "platform/engine/Component.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace ui {

class FingerMarker : public engine::Component {
 public:
  // Show only while the pointer is held (else always).
  bool onlyWhileHeld = true;

  static void Describe(engine::TypeBuilder<FingerMarker>& t);

  // Moves the object's pivot to the pointer.
  void Update() override;
  // Whether the marker is drawn this frame.
  bool shown() const { return shown_; }

 private:
  bool shown_ = false;
};

}  // namespace ui
