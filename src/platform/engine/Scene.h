#pragma once
// A scene: the objects it owns, its roots in order, and lookups over them.
// Scenes are built by registered builders (code, or the scene data loader) and
// switched by Engine::LoadSceneAsync at the start of a frame.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Object.h"

namespace engine {

class Engine;

class Scene {
 public:
  Scene(Engine& engine, std::string name) : engine_(engine), name_(std::move(name)) {}
  ~Scene();
  const std::string& name() const { return name_; }
  Engine& engine() const { return engine_; }

  // Creates an active object, as a root or under `parent`.
  Object* CreateObject(std::string name, Object* parent = nullptr);
  const std::vector<Object*>& roots() const { return roots_; }
  // Every object, depth-first in scene order (roots in order, parent before
  // children); builds whatever content was still kept as data.
  std::vector<Object*> AllObjects() const;
  // First object with this name in scene order, or with a '/' path from a root.
  Object* Find(std::string_view nameOrPath) const;
  // First enabled component of type T in scene order on an active object.
  template <class T, class E = Engine>
  T* FindComponent() const {
    std::vector<T*> all = static_cast<E&>(engine_).template ActiveComponents<T>(*this);
    return all.empty() ? nullptr : all.front();
  }
  // The enabled components of type T on active objects, in scene order (from the
  // engine's lists); with `includeInactive`, every component of type T on any
  // object, enabled or not, found by walking the scene.
  // (The engine's type is a parameter so that this header needs only its name.)
  template <class T, class E = Engine>
  std::vector<T*> FindComponents(bool includeInactive = false) const {
    if (!includeInactive) return static_cast<E&>(engine_).template ActiveComponents<T>(*this);
    std::vector<T*> out;
    for (Object* o : AllObjects())
      for (T* c : o->GetComponents<T>()) out.push_back(c);
    return out;
  }
  std::size_t objectCount() const { return objects_.size(); }

 private:
  friend class Engine;
  friend class Object;
  void AddRoot(Object* o) {
    roots_.push_back(o);
    HierarchyChanged();
  }
  void RemoveRoot(Object* o);
  std::unique_ptr<Object> Take(Object* o);
  void Adopt(std::unique_ptr<Object> o);
  // The subtree as built so far (deferred content stays data).
  void Collect(Object* o, std::vector<Object*>& out) const;
  std::vector<Object*> BuiltObjects() const;
  // Numbers the objects in depth-first order when the hierarchy changed since last time.
  void EnsureOrder() const;
  void HierarchyChanged();

  Engine& engine_;
  std::string name_;
  std::vector<std::unique_ptr<Object>> objects_;
  std::vector<Object*> roots_;
  mutable bool orderDirty_ = true;
};

using SceneBuilder = std::function<void(Scene&)>;

}  // namespace engine
