#include "props/TextureScroll.h"

#include <cmath>

#include "platform/engine/Object.h"
#include "platform/engine/Time.h"
#include "platform/render/MeshRenderer.h"

RG_COMPONENT(TextureScroll)

void TextureScroll::Describe(engine::TypeBuilder<TextureScroll>& t) { t.Field("speed", &TextureScroll::speed); }

void TextureScroll::Update() {
  // The renderer found last time is still the object's first one while it
  // lives (components are only ever added after it); once gone, look again.
  render::MeshRenderer* r = renderer_.get();
  if (!r) {
    r = object().GetComponent<render::MeshRenderer>();
    if (!r) return;
    renderer_.Reset(r);
  }
  engine::Vec2& o = r->ownMaterial()->mainTextureOffset;
  const float dt = engine::Time::deltaTime();
  // Kept within one repeat, so the offset never grows large enough to lose precision.
  o.x = std::fmod(o.x + speed.x * dt, 1.0f);
  o.y = std::fmod(o.y + speed.y * dt, 1.0f);
}
