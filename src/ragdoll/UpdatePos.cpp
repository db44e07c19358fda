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
  const engine::Vec3 p = parent->position();
  const engine::Vec3 at{p.x, p.y, 0};
  // The followed object is often still (between physics steps, or at rest).
  // Placing the target where it was last placed, while neither it nor anything
  // above it has moved since, gives the local position it already holds: that
  // is set again as it stands, without working it out through the parents.
  // It is still a move of the target, for whatever watches its transform.
  if (placedOn_ == target && engine::SameBits(placedAt_, at) && target->transformVersion() == placedVersion_)
    target->SetLocalPosition(target->localPosition());
  else target->SetPosition(at);
  placedOn_ = target;
  placedAt_ = at;
  placedVersion_ = target->transformVersion();
}
