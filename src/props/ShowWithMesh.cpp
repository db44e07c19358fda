#include "props/ShowWithMesh.h"

#include "platform/engine/Object.h"
#include "platform/render/MeshRenderer.h"

RG_COMPONENT(ShowWithMesh)

void ShowWithMesh::Describe(engine::TypeBuilder<ShowWithMesh>& t) { t.Field("group", &ShowWithMesh::group); }

void ShowWithMesh::LateUpdate() {
  engine::Object* g = group.get();
  if (!g) return;
  auto* body = object().GetComponent<render::MeshRenderer>();
  const bool shown = body && body->enabled;
  if (g->activeSelf() != shown) g->SetActive(shown);
}
