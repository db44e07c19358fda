#pragma once
// Put on the scene's camera object: every frame, after all updates, it runs the
// live virtual camera's pipeline and gives this object the resulting pose. With
// no live virtual camera the object is left where it is.
#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"

namespace camrig {

class VirtualCamera;

class RigCameraDriver : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<RigCameraDriver>& t);

  // --- Hooks. ---
  // Runs the live virtual camera and moves this object to its final pose.
  void LateUpdate() override;

  // --- Operations. ---
  // The virtual camera that drove the last frame (empty when none).
  VirtualCamera* liveCamera() const { return live_.get(); }

 private:
  engine::Ref<VirtualCamera> live_;
};

}  // namespace camrig
