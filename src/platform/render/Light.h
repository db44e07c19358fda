#pragma once
// A directional light: shines along its object's forward direction. The renderer
// uses the first active one; without any, a soft default light from above.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine { template <class T> class TypeBuilder; }

namespace render {

class Light : public engine::Component {
 public:
  engine::Color color{1.0f, 0.97f, 0.92f, 1};
  float intensity = 1.0f;
  // Light reaching surfaces that face away (sky fill).
  engine::Color ambient{0.42f, 0.45f, 0.52f, 1};

  static void Describe(engine::TypeBuilder<Light>& t);

  // The direction the light travels, in world space.
  engine::Vec3 direction() const;
  // The first active, enabled light of the running scenes, or null.
  static Light* main();
};

}  // namespace render
