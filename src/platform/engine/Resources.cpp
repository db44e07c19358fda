/*
 * Turns resource names into prefab files through the asset service and copies them into a scene,
 * holding no state of its own.
 */
#include "platform/engine/Resources.h"

#include "platform/engine/AssetService.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneData.h"

namespace engine {

// Asks the service directly rather than through PathOf, so probing for a missing name logs no
// error here.
bool Resources::Has(std::string_view name) { return !Assets().PrefabFile(name).empty(); }

std::string Resources::PathOf(std::string_view name) {
  AssetService& assets = Assets();
  std::string path = assets.PrefabFile(name);
  if (path.empty())
    Log::Error("Resources: no resource named \"" + std::string(name) + "\" under " +
               (assets.root() / "prefabs").string());
  return path;
}

Object* Resources::Instantiate(std::string_view name, Object* parent) {
  std::string path = PathOf(name);
  // An empty path was already logged by PathOf.
  return path.empty() ? nullptr : SceneData::Instantiate(path, parent);
}

void Resources::Register(std::string name, std::string prefabPath) {
  Assets().RegisterPrefab(std::move(name), std::move(prefabPath));
}

}  // namespace engine
