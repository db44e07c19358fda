#pragma once
// A puppet behaviour that lets the body hang loose while something drags it:
// while `isDragged` is set the puppet gets the drag weights, and when it is
// cleared its previous weights come back. Deactivating this component's object
// stops it (the death sequence does that, leaving the weights as they are).
#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"

namespace puppet {

class PuppetController;

class DeathPose : public engine::Component {
 public:
  engine::Ref<PuppetController> puppet;  // the puppet it acts on
  bool isDragged = false;                // set by a dragger while it holds the puppet
  float dragPinWeight = 0;               // pin weight while dragged
  float dragMuscleWeight = 0.3f;         // muscle weight while dragged

  static void Describe(engine::TypeBuilder<DeathPose>& t);

  // --- Hooks. ---
  // Applies the drag weights when the flag rises and restores them when it falls.
  void FixedUpdate() override;

  // --- Operations. ---
  // Sets the drag flag; the weights change at the next physics step.
  void SetDragged(bool dragged) { isDragged = dragged; }

 private:
  bool applied_ = false;
  float savedPin_ = 0, savedMuscle_ = 0;
};

}  // namespace puppet
