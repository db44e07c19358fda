#pragma once
// A directional light: shines along its object's forward direction. The renderer
// uses the first active one as the key light (it casts the shadows); without
// any, a soft default light from above.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace render {

class Light : public engine::Component {
 public:
  engine::Color color{1.0f, 0.97f, 0.92f, 1};
  float intensity = 1.0f;
  // Light reaching surfaces that face away (sky fill), strongest on those facing up.
  engine::Color ambient{0.42f, 0.45f, 0.52f, 1};
  // Light bounced off the ground, reaching surfaces that face down.
  engine::Color groundAmbient{0.36f, 0.33f, 0.29f, 1};
  // How much of this light a shadow takes away (0: no visible shadows).
  float shadowStrength = 0.7f;

  static void Describe(engine::TypeBuilder<Light>& t);

  // The direction the light travels, in world space.
  engine::Vec3 direction() const;
  // The first active, enabled light of the running scenes, or null.
  static Light* main();
};

}  // namespace render
