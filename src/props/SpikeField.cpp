/*
 * Builds a grid of cone children on top of its object in Awake, sized against the object's scale
 * at that moment, and keeps them in spikes_.
 */
#include "props/SpikeField.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/render/MeshRenderer.h"

RG_COMPONENT(SpikeField)

void SpikeField::Describe(engine::TypeBuilder<SpikeField>& t) {
  t.Field("columns", &SpikeField::columns)
      .Field("rows", &SpikeField::rows)
      .Field("spikeWidth", &SpikeField::spikeWidth)
      .Field("spikeHeight", &SpikeField::spikeHeight)
      .Field("material", &SpikeField::material);
}

void SpikeField::Awake() {
  if (!spikes_.empty()) return;
  const engine::Vec3 scale = object().localScale();
  // Rejects zero, which would divide by zero below, and also negative or NaN scales. It returns
  // before BeginBuild, so the begin and end calls stay paired.
  if (!(scale.x > 0 && scale.y > 0 && scale.z > 0)) return;
  // Children inherit the bed's scale: divide it out so spikes keep their size in metres.
  const engine::Vec3 size{spikeWidth / scale.x, spikeHeight / scale.y, spikeWidth / scale.z};
  const int nx = std::max(columns, 1), nz = std::max(rows, 1);
  engine::Engine& e = object().engine();
  e.BeginBuild();
  for (int i = 0; i < nx; ++i)
    for (int k = 0; k < nz; ++k) {
      engine::Object* s = e.CreateObject("Spike", &object());
      // Cell centres in the unit box: 6 columns run from -0.417 to 0.417. In y, half a spike above
      // the top face at 0.5 puts the cone's base on the bed.
      s->SetLocalPosition(
          {(float(i) + 0.5f) / float(nx) - 0.5f, 0.5f + size.y / 2, (float(k) + 0.5f) / float(nz) - 0.5f});
      s->SetLocalScale(size);
      auto* r = s->AddComponent<render::MeshRenderer>();
      r->mesh = render::PrimitiveType::Cone;
      r->material = material;
      spikes_.push_back(s);
    }
  e.EndBuild();
}
