#pragma once
// Stored template resources by name: each prefab file under <assets>/prefabs is
// a resource named after its file (prefabs/ui/ToastMessagePrefab.json is
// "ToastMessagePrefab"). Instantiating copies it into the active scene. The
// names are the running engine's asset service's (AssetService::PrefabFile), so
// each engine scans its own asset root once and starts without hand-added names.
#include <string>
#include <string_view>

namespace engine {

class Object;

class Resources {
 public:
  // True when a resource of that name exists.
  static bool Has(std::string_view name);
  // The prefab file of a resource; empty (and one log line) when there is none.
  static std::string PathOf(std::string_view name);
  // Copies the named template into the active scene (or under `parent`); null,
  // with one log line, when it is unknown or does not load.
  static Object* Instantiate(std::string_view name, Object* parent = nullptr);
  // Adds or replaces a resource by hand (tests, generated content).
  static void Register(std::string name, std::string prefabPath);
};

}  // namespace engine
