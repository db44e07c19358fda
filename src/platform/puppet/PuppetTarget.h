#pragma once
// The animated target skeleton of a puppet: it holds the standing pose it was
// built in and plays a small breathing motion on the spine and chest.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Math.h"

namespace puppet {

class PuppetTarget : public engine::Component {
 public:
  float breathingAngle = 1.5f;  // degrees of chest bend at the top of a breath; 0 = still
  float breathingPeriod = 4;    // seconds per breath

  static void Describe(engine::TypeBuilder<PuppetTarget>& t);

  // --- Hooks. ---
  // Remembers the built pose of the breathing bones.
  void Awake() override;
  // Plays the breathing motion on game time.
  void FixedUpdate() override;

 private:
  struct Breather {
    engine::Ref<engine::Object> bone;
    engine::Quat rest;
    float share;
  };
  std::vector<Breather> breathers_;
};

}  // namespace puppet
