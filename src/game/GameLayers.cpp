/*
 * Registers the project's layer names during static initialization, before any scene code asks for
 * them.
 */
#include "game/GameLayers.h"

#include "platform/physics/Layers.h"

void GameLayers::Register() {
  physics::Layers::SetProjectDefaults(
      {{8, "Ragdoll"}, {9, "HitObject"}, {10, "DragOnly"}, {11, "Player"}, {12, "Player1"}});
}

namespace {
[[maybe_unused]] const bool kRegistered = (GameLayers::Register(), true);
}  // namespace
