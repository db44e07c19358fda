#pragma once
// Spins its object at a constant rate about any of its own axes. Each time it
// is enabled the object snaps back to no rotation, so a re-enabled spinner
// starts from the same pose.
#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"

class ObjectRotation : public engine::Component {
 public:
  float speed = 0;  // degrees per second of game time
  bool x = false;   // spin about the own x axis
  bool y = false;   // then about the own y axis
  bool z = false;   // then about the own z axis

  static void Describe(engine::TypeBuilder<ObjectRotation>& t);

  // --- Hooks. ---
  // Resets the world rotation to none.
  void OnEnable() override;
  // Turns by speed × frame time about x, then y, then z (each on the axes the
  // previous turn left).
  void Update() override;
};
