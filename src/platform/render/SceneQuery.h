#pragma once
// Internal: the running engine's enabled components of one kind on active
// objects (active scene first, then the survivors), in scene order.
#include <vector>

#include "platform/engine/Engine.h"

namespace render::detail {

template <class T>
std::vector<T*> ActiveComponents() {
  engine::Engine* e = engine::Engine::TryGet();
  return e ? e->ActiveComponents<T>() : std::vector<T*>{};
}

}  // namespace render::detail
