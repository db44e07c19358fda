#include "ragdoll/UpdatePos.h"

#include "platform/engine/Object.h"

RG_COMPONENT(UpdatePos)

void UpdatePos::Describe(engine::TypeBuilder<UpdatePos>& t) {
  t.Field("targetPos", &UpdatePos::targetPos).Field("parentPos", &UpdatePos::parentPos);
}

void UpdatePos::Update() {
  engine::Object* target = targetPos.get();
  engine::Object* parent = parentPos.get();
  if (!target || !parent) return;
  engine::Vec3 p = parent->position();
  target->SetPosition({p.x, p.y, 0});
}
