#pragma once
// A treadmill trigger: the first puppet bone to enter makes its puppet limp for
// the rest of the scene (release weights 0.1/0.1), turns `colliderObj` into a
// lethal "HitObject" prop, raises `isFloat` for the pushing fields and switches
// the trigger off.
#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"

class DragHandler;

class Treadmill : public engine::Component {
 public:
  // Handler of the puppet that entered.
  engine::Ref<DragHandler> _dragHandler;
  // The treadmill has been triggered; read every physics step by the push fields.
  bool isFloat = false;
  // Object moved to the "HitObject" layer when the treadmill triggers.
  engine::Ref<engine::Object> colliderObj;

  static void Describe(engine::TypeBuilder<Treadmill>& t);

  // Triggers on the first entering puppet bone that has a handler.
  void OnTriggerEnter(physics::Collider& other) override;

  // The weights the treadmill leaves on its puppet.
  static constexpr float kLimpWeight = 0.1f;
};
