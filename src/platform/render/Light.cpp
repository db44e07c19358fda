/*
 * Publishes a light's settings by name and picks the key light: main() goes through the active
 * lights on each call and skips disabled ones, so switching one off hands the role to the next.
 */
#include "platform/render/Light.h"

#include "platform/engine/ComponentType.h"
#include "platform/engine/Object.h"
#include "platform/render/SceneQuery.h"

namespace render {

void Light::Describe(engine::TypeBuilder<Light>& t) {
  t.Field("color", &Light::color)
      .Field("intensity", &Light::intensity)
      .Field("ambient", &Light::ambient)
      .Field("groundAmbient", &Light::groundAmbient)
      .Field("shadowStrength", &Light::shadowStrength);
}
RG_COMPONENT(Light)

engine::Vec3 Light::direction() const { return object().forward(); }

Light* Light::main() {
  for (Light* l : detail::ActiveComponents<Light>())
    if (l->enabled()) return l;
  return nullptr;
}

}  // namespace render
