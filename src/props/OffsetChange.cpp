#include "props/OffsetChange.h"

#include "platform/engine/Time.h"

RG_COMPONENT(OffsetChange)

// The rate is the stage's to choose, so the scene may set it though code only reads it.
void OffsetChange::Describe(engine::TypeBuilder<OffsetChange>& t) {
  t.Field("scrollSpeed", &OffsetChange::scrollSpeed_).Field("mat", &OffsetChange::mat);
}

void OffsetChange::Update() {
  if (!mat) return;
  mat->mainTextureOffset = {0, float(engine::Time::time()) * scrollSpeed_};
}
