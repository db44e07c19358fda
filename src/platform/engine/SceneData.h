#pragma once
// Scenes and prefabs as data: JSON files under the assets folder (see
// AssetService; a file names other files relative to it, never outside it).
//
// A scene file:   {"name": "Splash", "objects": [ <object>, ... ]}
// A prefab file:  {"object": <object>}
// An object:      {"name": "Camera", "tag": "MainCamera", "layer": 8 or "Ragdoll",
//                  "active": true, "position": [x, y, z], "rotation": [x, y, z] (Euler
//                  degrees), "scale": [x, y, z],
//                  "components": [{"type": "CameraShake", "enabled": true,
//                                  "shakeAmount": 0.7, ...}, ...],
//                  "children": [ <object>, ... ]}
// A prefab instance (in place of an object):
//                 {"prefab": "prefabs/game/Puppet.json", "name": ..., "active": ...,
//                  "position": ..., (the instance root's own values)
//                  "overrides": [{"path": "Hips/Spine", "active": false,
//                                 "components": [{"type": "DragHandler", "isDead": true}]}]}
//   An override's component sets fields on the component of that type already on
//   the object, or adds the component when there is none.
// References (object and component fields) are object paths: in a scene, a path of
// names from a root ("Canvas/LevelNoTxt"); in a prefab, a path from the prefab's
// root ("" or "." for the root itself). Override values resolve in the file that
// holds the instance. A component reference is the path, or
// {"ref": path, "component": "TypeName"} to pick a type.
//
// Fields are read after every object of the file exists, so references may point
// forward. A file with any error builds nothing; the errors name the file, the
// object path and the field.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class Object;
class Scene;

// The outcome of loading one file.
struct SceneLoadResult {
  std::vector<std::string> errors;  // "<file>: object \"<path>\": <Type>.<field>: <what>"
  std::vector<Object*> roots;       // the built roots (empty on failure)
  bool ok() const { return errors.empty(); }
};

class SceneData {
 public:
  // The running engine's assets folder (Assets().root()).
  static std::string AssetsRoot();

  // Builds a scene file's objects into `scene`. On error nothing stays active and
  // the built objects are destroyed at the end of the frame.
  static SceneLoadResult LoadScene(const std::string& path, Scene& scene);
  // The same from text; `fileName` names it in errors.
  static SceneLoadResult LoadSceneText(const std::string& text, const std::string& fileName, Scene& scene);
  // Copies a prefab file (a path under the assets folder, or absolute) into the
  // active scene, or under `parent`; null (errors logged once) when it does not load.
  static Object* Instantiate(const std::string& prefabPath, Object* parent = nullptr);
  // The same, keeping the errors.
  static SceneLoadResult InstantiateChecked(const std::string& prefabPath, Object* parent = nullptr);

  // Registers every scene file of <root>/scenes with Engine::RegisterScene, under the
  // file's "name" (else its file name). A scene that fails to load logs its errors
  // and builds the error screen. Returns the registered names.
  static std::vector<std::string> RegisterScenes(const std::string& root = AssetsRoot());
  // Loads every scene and prefab file under `root` without running any of it;
  // returns every error found (empty when all load). Needs a live engine.
  static std::vector<std::string> CheckAssets(const std::string& root = AssetsRoot());

  // Turns a layer name of scene data into a layer number (-1 when unknown); set by
  // the physics-aware start-up code. Without it only numbers are accepted.
  static void SetLayerNames(std::function<int(std::string_view)> nameToLayer);
  // Replaces what a failed scene shows (default: a "Scene Load Error" object with
  // a SceneLoadError component holding the messages).
  static void SetErrorScreen(std::function<void(Scene&, const std::vector<std::string>&)> build);
  // Builds the error screen for `errors` into `scene`.
  static void BuildErrorScreen(Scene& scene, const std::vector<std::string>& errors);
  // Drops the cached parsed files and which of them loaded cleanly (after
  // assets change on disk): the running engine's asset service's Clear().
  static void ClearCache();
};

}  // namespace engine
