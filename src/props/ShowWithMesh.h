#pragma once
// Keeps `group` (the extra pieces that dress a prop: a mine's dome, band and
// light) shown exactly while the MeshRenderer on this object is enabled, so the
// pieces go when the prop's body is hidden (a mine that has gone off).
#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"

namespace render {
class MeshRenderer;
}

class ShowWithMesh : public engine::Component {
 public:
  engine::Ref<engine::Object> group;

  static void Describe(engine::TypeBuilder<ShowWithMesh>& t);

  void LateUpdate() override;

 private:
  engine::Ref<render::MeshRenderer> body_;  // the object's renderer, found on first use
};
