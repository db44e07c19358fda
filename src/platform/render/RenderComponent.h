#pragma once
// The base of every component the renderer draws in the world (meshes, lines,
// particles, sprites): the enabled flag readable and settable like a field
// (`line->enabled = false`, `if (line->enabled)`), and world-space bounds.
// Only enabled renderers on objects active in the hierarchy are drawn.
#include "platform/engine/Bounds.h"
#include "platform/engine/Component.h"

namespace render {

class RenderComponent : public engine::Component {
 public:
  // The component's enabled state seen as a bool field; setting it runs
  // OnEnable / OnDisable like SetEnabled.
  class EnabledFlag {
   public:
    explicit EnabledFlag(engine::Component* owner) : owner_(owner) {}
    EnabledFlag(const EnabledFlag&) = delete;
    operator bool() const { return owner_->Component::enabled(); }
    bool operator()() const { return owner_->Component::enabled(); }
    EnabledFlag& operator=(bool on) {
      owner_->SetEnabled(on);
      return *this;
    }
    EnabledFlag& operator=(const EnabledFlag& o) {
      if (this != &o) owner_->SetEnabled(bool(o));
      return *this;
    }

   private:
    engine::Component* owner_;
  };
  EnabledFlag enabled{this};

  // World-space axis-aligned bounds of what is drawn (a point at the object's
  // position when there is nothing to draw).
  virtual engine::Bounds bounds() const = 0;
  // True when the renderer would be drawn this frame (enabled, object active).
  bool visible() const { return isActiveAndEnabled(); }
};

}  // namespace render
