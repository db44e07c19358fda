/*
 * The default hook is empty, so it leaves the state unchanged.
 */
#include "platform/camrig/RigExtension.h"

namespace camrig {

void RigExtension::Describe(engine::TypeBuilder<RigExtension>&) {}

void RigExtension::PostPipelineStage(VirtualCamera&, RigStage, CameraState&, float) {}

}  // namespace camrig
