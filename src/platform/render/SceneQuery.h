#pragma once
// Internal: walks the running engine's scenes (active first, then the survivors)
// for components of one kind on active objects, in scene order.
#include <vector>

#include "platform/engine/Engine.h"

namespace render::detail {

template <class T>
std::vector<T*> ActiveComponents() {
  std::vector<T*> out;
  engine::Engine* e = engine::Engine::TryGet();
  if (!e) return out;
  for (engine::Scene* s : {&e->activeScene(), &e->persistentScene()})
    for (T* c : s->FindComponents<T>()) out.push_back(c);
  return out;
}

}  // namespace render::detail
