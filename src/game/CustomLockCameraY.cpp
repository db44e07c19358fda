/*
 * Overwrites a single coordinate of the camera state at the Finalize stage, so the x and z worked
 * out by earlier stages pass through unchanged.
 */
#include "game/CustomLockCameraY.h"

RG_COMPONENT(CustomLockCameraY)

void CustomLockCameraY::Describe(engine::TypeBuilder<CustomLockCameraY>& t) {
  t.Base<camrig::RigExtension>().Field("m_YPosition", &CustomLockCameraY::m_YPosition);
}

void CustomLockCameraY::PostPipelineStage(camrig::VirtualCamera&, camrig::RigStage stage, camrig::CameraState& state,
                                          float) {
  if (stage == camrig::RigStage::Finalize) state.rawPosition.y = m_YPosition;
}
