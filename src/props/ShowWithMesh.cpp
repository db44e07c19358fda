#include "props/ShowWithMesh.h"

#include "platform/engine/Object.h"
#include "platform/render/MeshRenderer.h"

RG_COMPONENT(ShowWithMesh)

void ShowWithMesh::Describe(engine::TypeBuilder<ShowWithMesh>& t) { t.Field("group", &ShowWithMesh::group); }

void ShowWithMesh::LateUpdate() {
  engine::Object* g = group.get();
  if (!g) return;
  // The renderer found last time is still the object's first one while it
  // lives (components are only ever added after it); once gone, look again.
  render::MeshRenderer* body = body_.get();
  if (!body) {
    body = object().GetComponent<render::MeshRenderer>();
    body_.Reset(body);
  }
  const bool shown = body && body->enabled;
  if (g->activeSelf() != shown) g->SetActive(shown);
}
