#pragma once
// A scene object: name, tag, layer, active flag, a transform in a parent/child
// hierarchy, and its components. Objects are created and owned by a Scene
// (Engine::CreateObject) and removed at the end of the frame they are destroyed in.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Math.h"

namespace engine {

class Scene;
class Engine;
struct ComponentType;

enum class Space { Self, World };

// What an object built from data has not built yet: its components and
// children, kept as data while it is inactive (see SceneData). Built the first
// time the object is activated or anything looks at its components or children;
// a look at the components alone (a reference to one of them) may build just
// those and leave the children as data.
class DeferredContent {
 public:
  virtual ~DeferredContent() = default;
  // Builds whatever is still kept.
  virtual void Build(Object& object) = 0;
  // Builds the object's own components only and returns true, or returns false
  // when the content cannot be split (then Build builds all of it).
  virtual bool BuildComponents(Object& /*object*/) { return false; }
  // For a look along a path: builds the components and the children, each
  // child keeping its own content as data, and returns true; false when the
  // content cannot be split.
  virtual bool BuildShallow(Object& /*object*/) { return false; }
};

class Object : public Tracked {
 public:
  ~Object() override;

  // --- Identity. ---
  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  // A new tag counts as a change of structure: what is found by tag may change.
  void SetTag(std::string tag) {
    tag_ = std::move(tag);
    NoteStructureChange();
  }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }
  Scene& scene() const { return *scene_; }
  Engine& engine() const;
  // True once Destroy was called on it or an ancestor (it is removed at the end of the frame).
  bool destroyPending() const { return destroyPending_; }

  // --- Activation. ---
  bool activeSelf() const { return active_; }
  // Active and every ancestor active (kept up to date as objects are activated,
  // deactivated and re-parented, so reading it costs nothing).
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Activating runs Awake/OnEnable on the subtree's components that become active;
  // deactivating runs OnDisable and stops their routines and delayed calls.
  void SetActive(bool active);

  // --- Transform (Euler angles in degrees). ---
  Vec3 localPosition() const { return localPos_; }
  void SetLocalPosition(Vec3 p);
  Quat localRotation() const { return localRot_; }
  void SetLocalRotation(Quat r);
  Vec3 localEulerAngles() const { return localRot_.EulerAngles(); }
  void SetLocalEulerAngles(Vec3 e) { SetLocalRotation(Quat::Euler(e)); }
  // Sets local position and rotation together (one change of the transform).
  void SetLocalPositionAndRotation(Vec3 p, Quat r);
  Vec3 localScale() const { return localScale_; }
  void SetLocalScale(Vec3 s);
  Vec3 position() const { return (cached_ & kCachedPosition) ? worldPosition_ : ComputePosition(); }
  void SetPosition(Vec3 p);
  Quat rotation() const { return (cached_ & kCachedRotation) ? worldRotation_ : ComputeRotation(); }
  void SetRotation(Quat r);
  Vec3 eulerAngles() const { return rotation().EulerAngles(); }
  void SetEulerAngles(Vec3 e) { SetRotation(Quat::Euler(e)); }
  // Sets world position and rotation together.
  void SetPositionAndRotation(Vec3 p, Quat r);
  Vec3 lossyScale() const { return scaleSeen_ == scaleChanges_ ? worldScale_ : ComputeLossyScale(); }
  Vec3 forward() const { return rotation() * Vec3::Forward(); }
  Vec3 right() const { return rotation() * Vec3::Right(); }
  Vec3 up() const { return rotation() * Vec3::Up(); }
  Mat4 localToWorld() const;
  Mat4 worldToLocal() const { return localToWorld().Inverse(); }
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec3 TransformDirection(Vec3 local) const { return rotation() * local; }
  Vec3 InverseTransformDirection(Vec3 world) const { return rotation().Inverse() * world; }
  void Rotate(Vec3 eulerDegrees, Space space = Space::Self);
  void Rotate(Vec3 axis, float degrees, Space space = Space::Self);
  void Translate(Vec3 delta, Space space = Space::Self);
  // Increases whenever this object's or an ancestor's transform is set; the
  // physics platform compares it to know when game code moved a body.
  std::uint64_t transformVersion() const {
    return (cached_ & kCachedVersion) ? worldVersion_ : ComputeTransformVersion();
  }

  // --- Hierarchy. ---
  Object* parent() const { return parent_; }
  // Re-parents; with `worldPositionStays` the world placement is kept, otherwise
  // the local values are kept. A null parent makes it a root of its scene.
  void SetParent(Object* parent, bool worldPositionStays = true);
  int childCount() const { return int(children().size()); }
  // Child by index; null (and a logged error) when out of range.
  Object* child(int index) const;
  const std::vector<Object*>& children() const {
    Materialize();
    return children_;
  }
  // Descendant by a '/'-separated path of names, e.g. "Panel/Button"; null if absent.
  Object* Find(std::string_view path) const;
  bool IsChildOf(const Object* ancestor) const;
  Object* root();
  // Increases whenever, in any scene, an object is created, destroyed,
  // re-parented, activated, deactivated or re-tagged, or a component is added,
  // removed, enabled or disabled. What a system derives from the hierarchy (a list of
  // objects and their components) stays valid while this number is unchanged.
  static std::uint64_t structureVersion();
  static void NoteStructureChange();
  // Increases whenever an object is re-parented: what is worked out from the
  // chains of parents alone (an order of objects parents first) stays valid
  // while it is unchanged.
  static std::uint64_t parentChanges() { return parentChanges_; }

  // --- Components. ---
  template <class T>
  T* AddComponent();
  Component* AddComponent(const ComponentType& type);
  // Removes the component at the end of the frame (OnDisable, OnDestroy first).
  void RemoveComponent(Component* c);
  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  // On this object, else the nearest ancestor.
  template <class T>
  T* GetComponentInParent() const;
  // On this object, else the first in depth-first order among active descendants
  // (all descendants with `includeInactive`).
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  Component* GetComponentByTypeName(std::string_view typeName) const;
  const std::vector<std::unique_ptr<Component>>& components() const {
    MaterializeComponents();
    return components_;
  }

  // True while any of the object's components or children are still data.
  bool deferred() const { return deferred_ != nullptr; }
  void SetDeferredContent(std::unique_ptr<DeferredContent> content) {
    deferred_ = std::move(content);
    deferredComponentsBuilt_ = false;
  }

 private:
  friend class Scene;
  friend class Engine;
  Object(Scene* scene, std::string name);
  void Touch();
  // The world values are kept once worked out, each exactly what the walk up
  // the hierarchy gives, until this object or an ancestor moves or is
  // re-parented. `stale_` marks an object whose kept values were dropped since
  // it was last read; a stale object's descendants are all stale too, so
  // dropping them stops at the first one already stale and costs nothing when
  // a subtree moves again before it is read. The world scale changes only with
  // a scale or a parent, far more rarely than poses: it is kept until any
  // object's scale or parent changes (`scaleChanges_`), so moving a body does
  // not cost its children's scale.
  enum : std::uint8_t {
    kCachedPosition = 1,
    kCachedRotation = 2,
    kCachedMatrix = 4,
    kCachedVersion = 8,
  };
  static inline std::uint64_t scaleChanges_ = 1;
  static inline std::uint64_t parentChanges_ = 0;
  void DropWorldCache();
  void Freshen() const;
  Vec3 ComputePosition() const;
  Quat ComputeRotation() const;
  Vec3 ComputeLossyScale() const;
  std::uint64_t ComputeTransformVersion() const;
  // Builds the deferred content, if any, before it is looked at.
  void Materialize() const {
    if (deferred_) const_cast<Object*>(this)->BuildDeferred();
  }
  // Builds the deferred components, if any, before they are looked at.
  void MaterializeComponents() const {
    if (deferred_ && !deferredComponentsBuilt_) const_cast<Object*>(this)->BuildDeferredComponents();
  }
  void BuildDeferred();
  void BuildDeferredComponents();
  // Builds the deferred content for a look along a path (see BuildShallow).
  void MaterializeShallow() const;
  // Recomputes the cached active-in-hierarchy state of this subtree after this
  // object's flag or parent changed, and updates the engine's component lists.
  void RefreshActiveInHierarchy();
  Component* Attach(std::unique_ptr<Component> c, const ComponentType& type);
  // `c` as a T, or null. Every component of one type descriptor has the same
  // C++ type, so whether that type is a T, and where the T sits in it, is
  // worked out once per descriptor (per thread): a component costs a short
  // search instead of a cast across libraries.
  template <class T>
  static T* As(Component* c);
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;

  Scene* scene_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool active_ = true;
  bool activeInHierarchy_ = true;
  bool destroyPending_ = false;
  std::uint32_t order_ = 0;  // position in its scene's depth-first order (see Scene::EnsureOrder)
  Object* parent_ = nullptr;
  std::vector<Object*> children_;
  Vec3 localPos_;
  Quat localRot_;
  Vec3 localScale_{1, 1, 1};
  std::uint64_t version_ = 0;
  mutable std::uint8_t cached_ = 0;  // which of the world values below are kept
  mutable bool stale_ = true;
  mutable Vec3 worldPosition_;
  mutable Quat worldRotation_;
  mutable Vec3 worldScale_;
  mutable std::uint64_t scaleSeen_ = 0;  // scaleChanges_ when worldScale_ was worked out
  mutable std::uint64_t worldVersion_ = 0;
  mutable Mat4 worldMatrix_;
  std::vector<std::unique_ptr<Component>> components_;
  // Shared so that a build of the components that reaches into the children
  // (which finishes the content) does not free it under its own feet.
  std::shared_ptr<DeferredContent> deferred_;
  bool deferredComponentsBuilt_ = false;
  std::size_t sceneIndex_ = 0;  // position in its scene's list of owned objects
};

template <class T>
T* Object::AddComponent() {
  return static_cast<T*>(Attach(std::make_unique<T>(), TypeOf<T>()));
}

template <class T>
T* Object::As(Component* c) {
  const ComponentType* type = c->type_;
  if (!type) return dynamic_cast<T*>(c);
  // Per descriptor: where the T sits inside the component, or kNotT. One C++
  // type has one layout, so the offset found by the first cast holds for all.
  constexpr std::ptrdiff_t kNotT = PTRDIFF_MIN;
  thread_local std::vector<std::pair<const ComponentType*, std::ptrdiff_t>> known;
  for (const auto& [t, offset] : known)
    if (t == type) return offset == kNotT ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(c) + offset);
  T* t = dynamic_cast<T*>(c);
  known.emplace_back(type, t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c) : kNotT);
  return t;
}

template <class T>
T* Object::GetComponent() const {
  MaterializeComponents();
  for (auto& c : components_)
    if (c->alive())
      if (auto* t = As<T>(c.get())) return t;
  return nullptr;
}

template <class T>
std::vector<T*> Object::GetComponents() const {
  MaterializeComponents();
  std::vector<T*> out;
  for (auto& c : components_)
    if (c->alive())
      if (auto* t = As<T>(c.get())) out.push_back(t);
  return out;
}

template <class T>
T* Object::GetComponentInParent() const {
  for (const Object* o = this; o; o = o->parent_)
    if (T* t = o->GetComponent<T>()) return t;
  return nullptr;
}

template <class T>
void Object::CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const {
  if (!includeInactive && !active_) return;
  Materialize();
  for (auto& c : components_)
    if (c->alive())
      if (auto* t = As<T>(c.get())) {
        out.push_back(t);
        if (firstOnly) return;
      }
  for (Object* ch : children_) {
    ch->CollectInChildren(out, includeInactive, firstOnly);
    if (firstOnly && !out.empty()) return;
  }
}

template <class T>
T* Object::GetComponentInChildren(bool includeInactive) const {
  std::vector<T*> out;
  CollectInChildren(out, includeInactive, true);
  return out.empty() ? nullptr : out.front();
}

template <class T>
std::vector<T*> Object::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  CollectInChildren(out, includeInactive, false);
  return out;
}

}  // namespace engine
