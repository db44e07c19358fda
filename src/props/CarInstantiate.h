#pragma once
// A trigger at the end of a road: a car (an object tagged "Car") that drives
// into it is removed and a fresh copy of `carTemplate` is made at the start, so
// traffic keeps coming. Anything else entering is ignored.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"

class CarInstantiate : public engine::Component {
 public:
  // The car template: a prefab file under the assets folder. The copy is made
  // under this trigger's parent (the stage), at the template's own position and
  // rotation relative to it.
  std::string carTemplate;

  static void Describe(engine::TypeBuilder<CarInstantiate>& t);

  // Replaces an entering car with a fresh copy of the template.
  void OnTriggerEnter(physics::Collider& other) override;
};
