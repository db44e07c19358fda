#pragma once
// Switches an active-ragdoll character between its living and its dead look.
// Death look: every limb gets the death material, every limb joint is released
// (angular and position drives slack, limb marked limp) and, with an upward kick,
// every limb body is thrown up a little. Limp parts: all limbs slack, no death.
#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"
#include "platform/render/Material.h"

namespace kit {

class RagdollCharacterController;

class ColliderSwitch : public engine::Component {
 public:
  engine::Ref<RagdollCharacterController> controller;  // found on this object or above when empty
  render::MaterialRef deathMaterial;                   // given to every limb's renderers at death
  float upwardKick = 0;                                // m/s added upward to every limb at death; 0 = none
  bool isDeathLook = false;                            // the death look has been applied

  static void Describe(engine::TypeBuilder<ColliderSwitch>& t);

  // --- Hooks. ---
  // Finds the controller when it is not set.
  void Awake() override;

  // --- Operations. ---
  // Applies the death look (again on every call: a new kick each time).
  void DeathLook();
  // Makes every limb slack without the death look.
  void LimpParts();

 private:
  RagdollCharacterController* Controller();
};

}  // namespace kit
