#pragma once
// Dresses a flat box (a spike bed) with rows of metal spikes: at creation it
// puts `columns` x `rows` cones, tips up, evenly over the top face of the unit
// box its object is scaled from, each `spikeWidth` wide and `spikeHeight` tall
// in metres whatever the object's scale. The spikes only show: the box keeps
// its own collider, and the cones get none.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/render/Material.h"

class SpikeField : public engine::Component {
 public:
  int columns = 6;  // along x
  int rows = 6;     // along z
  float spikeWidth = 0.22f;
  float spikeHeight = 0.45f;
  render::MaterialRef material;

  static void Describe(engine::TypeBuilder<SpikeField>& t);

  void Awake() override;

  // The spike objects built.
  const std::vector<engine::Object*>& spikes() const { return spikes_; }

 private:
  std::vector<engine::Object*> spikes_;
};
