/*
 * Each late update selects the live camera, advances its pipeline and copies the corrected pose
 * here.
 */
#include "platform/camrig/RigCameraDriver.h"

#include "platform/camrig/VirtualCamera.h"
#include "platform/engine/Object.h"
#include "platform/engine/Time.h"

namespace camrig {

void RigCameraDriver::Describe(engine::TypeBuilder<RigCameraDriver>&) {}
RG_COMPONENT(RigCameraDriver)

void RigCameraDriver::LateUpdate() {
  VirtualCamera* live = VirtualCamera::Live();
  // Runs before the null check so liveCamera() empties too.
  live_.Reset(live);
  if (!live) return;
  const CameraState& s = live->UpdateState(engine::Time::deltaTime());
  object().SetPositionAndRotation(s.finalPosition(), s.finalOrientation());
}

}  // namespace camrig
