#pragma once
// Base of camera-rig extensions: a component on a virtual camera's object that
// is called after each pipeline stage of that camera, with the state so far.
// Derive from it and override PostPipelineStage; it may change the state.
#include "platform/camrig/CameraState.h"
#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"

namespace camrig {

class VirtualCamera;

class RigExtension : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<RigExtension>& t);

  // --- Hooks. ---
  // Called after `stage` of `vcam`'s pipeline, every frame the camera is live,
  // while this component is enabled. `deltaTime` is the frame's game-time delta.
  virtual void PostPipelineStage(VirtualCamera& vcam, RigStage stage, CameraState& state, float deltaTime);
};

}  // namespace camrig
