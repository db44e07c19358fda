#pragma once
// An acid boiler: every puppet bone ("Ragdoll" layer) entering its trigger volume
// kills that bone's puppet. Always armed.
#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"

class DragHandler;

class AcidBoiller : public engine::Component {
 public:
  // Handler of the last victim.
  engine::Ref<DragHandler> _dragHandler;

  static void Describe(engine::TypeBuilder<AcidBoiller>& t);

  // Kills the puppet of an entering bone.
  void OnTriggerEnter(physics::Collider& other) override;
};
