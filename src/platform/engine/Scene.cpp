#include "platform/engine/Scene.h"

#include <algorithm>

#include "platform/engine/Engine.h"

namespace engine {

// A scene freed while it still holds objects (a scratch scene, or one the
// destruction pass left work in) tears them down first, as an unload would, so
// the engine's tick and component lists never point into freed objects.
Scene::~Scene() {
  if (!objects_.empty()) engine_.TearDownScene(*this);
}

Object* Scene::CreateObject(std::string name, Object* parent) {
  auto o = std::unique_ptr<Object>(new Object(this, std::move(name)));
  Object* raw = o.get();
  raw->sceneIndex_ = objects_.size();
  objects_.push_back(std::move(o));
  if (parent && &parent->scene() == this && !parent->deferred()) {
    // Straight under the parent, as a re-parent keeping the local values ends:
    // the new object has no components or children, so only its own active
    // state follows the parent's.
    raw->parent_ = parent;
    parent->children_.push_back(raw);
    HierarchyChanged();
    raw->RefreshActiveInHierarchy();
    raw->Touch();
  } else {
    roots_.push_back(raw);
    HierarchyChanged();
    // Under a parent whose children are still data (built first), or refused
    // with a logged error (another scene's).
    if (parent) raw->SetParent(parent, false);
  }
  engine_.NoteCreated(raw);
  return raw;
}

void Scene::HierarchyChanged() {
  orderDirty_ = true;
  Object::NoteStructureChange();
}

void Scene::RemoveRoot(Object* o) {
  roots_.erase(std::remove(roots_.begin(), roots_.end(), o), roots_.end());
  HierarchyChanged();
}

void Scene::EnsureOrder() const {
  if (!orderDirty_) return;
  orderDirty_ = false;
  std::uint32_t next = 0;
  // Depth-first without a temporary list: parent before children, roots in order.
  std::vector<std::pair<Object*, std::size_t>> stack;
  for (Object* r : roots_) {
    r->order_ = next++;
    stack.emplace_back(r, 0);
    while (!stack.empty()) {
      auto& [o, i] = stack.back();
      if (i == o->children_.size()) {
        stack.pop_back();
        continue;
      }
      Object* c = o->children_[i++];
      c->order_ = next++;
      stack.emplace_back(c, 0);
    }
  }
}

void Scene::Collect(Object* o, std::vector<Object*>& out) const {
  out.push_back(o);
  for (Object* c : o->children_) Collect(c, out);
}

namespace {
// The walk through children(), which builds deferred content on the way.
void CollectAll(Object* o, std::vector<Object*>& out) {
  out.push_back(o);
  for (std::size_t i = 0; i < o->children().size(); ++i) CollectAll(o->children()[i], out);
}
}  // namespace

std::vector<Object*> Scene::AllObjects() const {
  std::vector<Object*> out;
  out.reserve(objects_.size());
  for (std::size_t i = 0; i < roots_.size(); ++i) CollectAll(roots_[i], out);
  return out;
}

std::vector<Object*> Scene::BuiltObjects() const {
  std::vector<Object*> out;
  out.reserve(objects_.size());
  for (Object* r : roots_) Collect(r, out);
  return out;
}

Object* Scene::Find(std::string_view nameOrPath) const {
  auto slash = nameOrPath.find('/');
  if (slash != std::string_view::npos) {
    std::string_view rootName = nameOrPath.substr(0, slash);
    for (Object* r : roots_)
      if (r->name() == rootName)
        if (Object* f = r->Find(nameOrPath.substr(slash + 1))) return f;
    return nullptr;
  }
  for (Object* o : AllObjects())
    if (o->name() == nameOrPath) return o;
  return nullptr;
}

std::unique_ptr<Object> Scene::Take(Object* o) {
  const std::size_t i = o->sceneIndex_;
  if (i >= objects_.size() || objects_[i].get() != o) return nullptr;
  auto owned = std::move(objects_[i]);
  // The last object fills the gap: constant time, so a teardown is linear.
  if (i + 1 != objects_.size()) {
    objects_[i] = std::move(objects_.back());
    objects_[i]->sceneIndex_ = i;
  }
  objects_.pop_back();
  return owned;
}

void Scene::Adopt(std::unique_ptr<Object> o) {
  o->scene_ = this;
  o->sceneIndex_ = objects_.size();
  objects_.push_back(std::move(o));
  HierarchyChanged();
}

}  // namespace engine
