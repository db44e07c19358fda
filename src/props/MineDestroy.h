#pragma once
// A mine: the first contact of any body sets it off (explosion shown, mesh hidden,
// collider left in place) and kills the puppet whose bone touched it. Spent for good.
#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"

class DragHandler;

class MineDestroy : public engine::Component {
 public:
  // Explosion effect, activated when the mine goes off.
  engine::Ref<engine::Object> explosionParticle;
  // Handler of the last victim.
  engine::Ref<DragHandler> _dragHandler;

  static void Describe(engine::TypeBuilder<MineDestroy>& t);

  // Goes off on the first contact, at any speed.
  void OnCollisionEnter(const physics::Collision& collision) override;

  // Whether the mine has gone off.
  bool isCollide() const { return isCollide_; }

 private:
  bool isCollide_ = false;
};
