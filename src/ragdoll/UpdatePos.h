#pragma once
// Keeps one object on the plane z = 0 at the x and y of another, every frame.
#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Math.h"

class UpdatePos : public engine::Component {
 public:
  // The object that is moved.
  engine::Ref<engine::Object> targetPos;
  // The object whose x and y are followed.
  engine::Ref<engine::Object> parentPos;

  static void Describe(engine::TypeBuilder<UpdatePos>& t);

  // Moves targetPos to (parentPos.x, parentPos.y, 0).
  void Update() override;

 private:
  // The last placing: the object placed (only compared, never followed), the
  // world position it was given and its transform version right after.
  const engine::Object* placedOn_ = nullptr;
  engine::Vec3 placedAt_;
  std::uint64_t placedVersion_ = 0;
};
