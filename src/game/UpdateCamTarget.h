#pragma once
// A proxy point for a camera to follow: every physics step it moves its own
// object onto `targetPos`.
#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"

class UpdateCamTarget : public engine::Component {
 public:
  engine::Ref<engine::Object> targetPos;  // the object whose position is copied

  static void Describe(engine::TypeBuilder<UpdateCamTarget>& t);

  // Copies the target's position.
  void FixedUpdate() override;
};
