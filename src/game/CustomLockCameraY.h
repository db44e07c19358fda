#pragma once
// A camera-rig extension on a virtual camera: at the pipeline's final stage it
// pins the camera's raw height to `m_YPosition`, so a follow camera tracks its
// target sideways without bobbing up and down with it.
#include "platform/camrig/RigExtension.h"

class CustomLockCameraY : public camrig::RigExtension {
 public:
  float m_YPosition = 10;  // the pinned camera height

  static void Describe(engine::TypeBuilder<CustomLockCameraY>& t);

  // Sets the raw position's y at the final stage; other stages are left alone.
  void PostPipelineStage(camrig::VirtualCamera& vcam, camrig::RigStage stage, camrig::CameraState& state,
                         float deltaTime) override;
};
