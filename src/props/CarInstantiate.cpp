#include "props/CarInstantiate.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/SceneData.h"
#include "platform/physics/Collider.h"

RG_COMPONENT(CarInstantiate)

void CarInstantiate::Describe(engine::TypeBuilder<CarInstantiate>& t) {
  t.Field("carTemplate", &CarInstantiate::carTemplate);
}

void CarInstantiate::OnTriggerEnter(physics::Collider& other) {
  engine::Object& car = other.object();
  // Several colliders of one car may enter; only the tagged one (and only once)
  // replaces it.
  if (!car.CompareTag("Car") || car.destroyPending()) return;
  engine().Destroy(&car);
  if (carTemplate.empty()) {
    engine::Log::Warning("CarInstantiate on " + object().name() + ": no carTemplate to spawn");
    return;
  }
  // Instantiate logs why a template does not load.
  engine::SceneData::Instantiate(carTemplate, object().parent());
}
