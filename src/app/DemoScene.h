#pragma once
// The demo scene shown until the game's own first scene exists: a floor, shapes
// that fall and bounce, an elastic line, a particle burst, a button that drops
// another shape, a fill bar and a marker under the finger.
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Math.h"

namespace engine {
template <class T>
class TypeBuilder;
class Object;
}  // namespace engine
namespace render {
class LineRenderer;
class ParticleSystem;
}  // namespace render
namespace ui {
class Image;
}

namespace app {

// Registers the demo scene under `name`.
void RegisterDemoScene(const std::string& name);

// Drives the demo: simple falling and bouncing of its shapes, the line, the
// bursts and the bar.
class DemoShapes : public engine::Component {
 public:
  engine::Ref<render::LineRenderer> line;
  engine::Ref<render::ParticleSystem> burst;
  engine::Ref<ui::Image> bar;

  static void Describe(engine::TypeBuilder<DemoShapes>& t);

  void Start() override;
  void Update() override;
  // Drops one more shape from above (the button's operation).
  void DropShape();
  int dropped() const { return dropped_; }

 private:
  struct Shape {
    engine::Ref<engine::Object> object;
    engine::Vec3 velocity;
    float halfHeight;
    engine::Vec3 spin;
  };
  std::vector<Shape> shapes_;
  int dropped_ = 0;
  float burstTimer_ = 0;
};

}  // namespace app
