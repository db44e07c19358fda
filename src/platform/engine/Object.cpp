/*
 * Implements a node of the scene tree: its local pose, its links, its components and world values
 * worked out on demand. A pose change goes through Touch, which issues a new version and drops the
 * cached world values of the subtree; the next read walks up the parents and caches its result.
 * Content that comes from data waits in deferred_ until an operation needs it. Activity changes
 * and new components raise a global structure counter and have the engine relist the components
 * concerned.
 */
#include "platform/engine/Object.h"

#include <algorithm>

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"

namespace engine {
namespace {
// Shared by all objects, so a later change has a larger number than any earlier one.
// ComputeTransformVersion relies on that when it takes a maximum.
std::uint64_t g_transformCounter = 0;
std::uint64_t g_attachCounter = 0;
std::uint64_t g_structureCounter = 0;
}  // namespace

std::uint64_t Object::structureVersion() { return g_structureCounter; }
void Object::NoteStructureChange() { ++g_structureCounter; }

Object::Object(Scene* scene, std::string name) : scene_(scene), name_(std::move(name)) { Touch(); }

Object::~Object() {
  // A scene freed without a teardown (a scratch scene) must not leave its
  // components in the engine's lists.
  for (auto& c : components_)
    if (c->listed_) engine().Unlist(c.get());
}

Engine& Object::engine() const { return scene_->engine(); }

void Object::Touch() {
  version_ = ++g_transformCounter;
  DropWorldCache();
}

// Relies on the rule that everything below a stale object is stale too. Moving an object ten times
// without a read therefore walks its subtree once.
void Object::DropWorldCache() {
  cached_ = 0;
  if (stale_) return;  // its descendants were dropped with it and not read since
  stale_ = true;
  for (Object* c : children_) c->DropWorldCache();
}

// Must run whenever a value is cached under the cached_ bits. If an ancestor stayed stale, its
// next DropWorldCache would stop early and this object would keep an outdated value.
void Object::Freshen() const {
  // The stale objects on the way up are this one and a run of its nearest
  // ancestors; above the first fresh one every ancestor is fresh.
  for (const Object* o = this; o && o->stale_; o = o->parent_) o->stale_ = false;
}

// With an own version of 5 under a parent at 9 the result is 9; the next move of either gets a
// larger number, so the result changes.
std::uint64_t Object::ComputeTransformVersion() const {
  // The largest version on the way up: the parent's kept one is exact.
  std::uint64_t v = parent_ ? std::max(version_, parent_->transformVersion()) : version_;
  Freshen();
  worldVersion_ = v;
  cached_ |= kCachedVersion;
  return v;
}

void Object::RefreshActiveInHierarchy() {
  const bool now = active_ && (!parent_ || parent_->activeInHierarchy_);
  // A child's state depends only on its own flag and its parent's state, so below an unchanged
  // object there is nothing to update.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  NoteStructureChange();
  Engine& e = engine();
  for (auto& c : components_) e.Relist(c.get());
  for (Object* ch : children_) ch->RefreshActiveInHierarchy();
}

void Object::BuildDeferred() {
  // Emptied before building, so a call that comes back to this object meanwhile does not start the
  // same build again; the local pointer keeps the content alive.
  std::shared_ptr<DeferredContent> content = std::move(deferred_);
  deferredComponentsBuilt_ = false;
  content->Build(*this);
}

void Object::MaterializeShallow() const {
  if (!deferred_) return;
  Object* self = const_cast<Object*>(this);
  std::shared_ptr<DeferredContent> content = deferred_;
  if (content->BuildShallow(*self)) {
    // The build may have called back and already cleared or replaced deferred_, so only the
    // content started with is dropped.
    if (self->deferred_ == content) self->deferred_.reset();
    self->deferredComponentsBuilt_ = false;
  } else if (self->deferred_ == content) {
    self->BuildDeferred();
  }
}

void Object::BuildDeferredComponents() {
  std::shared_ptr<DeferredContent> content = deferred_;
  // Marked first: a field that reaches into the children builds the rest
  // while these components are still being read.
  deferredComponentsBuilt_ = true;
  // On refusal the full build takes over, unless a nested call has already consumed the content.
  if (!content->BuildComponents(*this)) {
    if (deferred_ == content) BuildDeferred();
  }
}

void Object::SetActive(bool active) {
  if (active_ == active) return;
  // The children and components from the data must exist before they can be activated. Switching
  // off does not force a build.
  if (active) Materialize();
  bool was = activeInHierarchy();
  active_ = active;
  NoteStructureChange();
  RefreshActiveInHierarchy();
  bool now = activeInHierarchy();
  // Switching on an object under an inactive parent changes only its own flag: both states are
  // false and nothing is activated.
  if (was == now || destroyPending_) return;
  if (now) engine().ActivateTree(this);
  else engine().DeactivateTree(this);
}

void Object::SetLocalPosition(Vec3 p) {
  localPos_ = p;
  Touch();
}
void Object::SetLocalRotation(Quat r) {
  // Keeps rounding from building up over many small turns. Inverse() only flips signs, which is a
  // true inverse just for unit quaternions.
  localRot_ = r.Normalized();
  Touch();
}
void Object::SetLocalPositionAndRotation(Vec3 p, Quat r) {
  localPos_ = p;
  localRot_ = r.Normalized();
  Touch();
}
void Object::SetLocalScale(Vec3 s) {
  localScale_ = s;
  ++scaleChanges_;
  Touch();
}

// Starts from the local position and lets each ancestor scale, rotate and then shift it. A local
// (1, 0, 0) under an unrotated parent at (5, 0, 0) with scale 2 gives (7, 0, 0).
Vec3 Object::ComputePosition() const {
  Vec3 p = localPos_;
  for (const Object* o = parent_; o; o = o->parent_) p = o->localPos_ + o->localRot_ * Scale(o->localScale_, p);
  Freshen();
  worldPosition_ = p;
  cached_ |= kCachedPosition;
  return p;
}

Quat Object::ComputeRotation() const {
  Quat r = localRot_;
  for (const Object* o = parent_; o; o = o->parent_) r = o->localRot_ * r;
  Freshen();
  worldRotation_ = r;
  cached_ |= kCachedRotation;
  return r;
}

// Multiplies scales axis by axis and ignores rotations, so it is inexact under a rotated, unevenly
// scaled chain; localToWorld keeps the full effect. The result is tagged with the scale count
// instead of a cached_ bit, since moves and turns do not affect it.
Vec3 Object::ComputeLossyScale() const {
  Vec3 s = localScale_;
  for (const Object* o = parent_; o; o = o->parent_) s = Scale(o->localScale_, s);
  worldScale_ = s;
  scaleSeen_ = scaleChanges_;
  return s;
}

void Object::SetPosition(Vec3 p) {
  localPos_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  Touch();
}

void Object::SetRotation(Quat r) {
  // World rotation is parent times local, so the parent's inverse goes on the left.
  localRot_ = (parent_ ? parent_->rotation().Inverse() * r : r).Normalized();
  Touch();
}

void Object::SetPositionAndRotation(Vec3 p, Quat r) {
  SetPosition(p);
  SetRotation(r);
}

Mat4 Object::localToWorld() const {
  if (cached_ & kCachedMatrix) return worldMatrix_;
  Mat4 m = Mat4::TRS(localPos_, localRot_, localScale_);
  for (const Object* o = parent_; o; o = o->parent_) m = Mat4::TRS(o->localPos_, o->localRot_, o->localScale_) * m;
  Freshen();
  worldMatrix_ = m;
  cached_ |= kCachedMatrix;
  return m;
}

// Starts with this object's own transform, whereas ComputePosition starts with the parent's.
Vec3 Object::TransformPoint(Vec3 local) const {
  Vec3 p = local;
  for (const Object* o = this; o; o = o->parent_) p = o->localPos_ + o->localRot_ * Scale(o->localScale_, p);
  return p;
}

Vec3 Object::InverseTransformPoint(Vec3 world) const {
  // Recurses first, so the root's transform is undone before those nearer to this object. At each
  // level the shift, rotation and scale come off in that order: (7, 0, 0) under the parent at 5
  // with scale 2 becomes (7 - 5) / 2 = 1.
  Vec3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
  p = localRot_.Inverse() * (p - localPos_);
  // An axis scaled to zero cannot be undone; it yields 0 rather than infinity.
  auto inv = [](float s) { return s != 0 ? 1.0f / s : 0.0f; };
  return Scale(p, {inv(localScale_.x), inv(localScale_.y), inv(localScale_.z)});
}

void Object::Rotate(Vec3 e, Space space) {
  Quat q = Quat::Euler(e);
  // On the right, q turns about the object's own axes; on the left, as below, about the world's.
  if (space == Space::Self) SetLocalRotation(localRot_ * q);
  else SetRotation(q * rotation());
}

void Object::Rotate(Vec3 axis, float degrees, Space space) {
  Quat q = Quat::AngleAxis(degrees, axis);
  if (space == Space::Self) SetLocalRotation(localRot_ * q);
  else SetRotation(q * rotation());
}

void Object::Translate(Vec3 d, Space space) { SetPosition(position() + (space == Space::Self ? rotation() * d : d)); }

void Object::SetParent(Object* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  // A cycle would make every walk up the parents endless.
  if (parent && (parent == this || parent->IsChildOf(this))) {
    Log::Error("Object.SetParent: \"" + name_ + "\" cannot become a child of its own descendant \"" + parent->name() +
               "\"");
    return;
  }
  if (parent && &parent->scene() != scene_) {
    Log::Error("Object.SetParent: \"" + name_ + "\" and \"" + parent->name() + "\" are in different scenes");
    return;
  }
  if (parent) parent->Materialize();  // the children of its data come first
  // The world pose must be read before the links change, while it still comes through the old
  // parent.
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  bool wasActive = activeInHierarchy();
  if (parent_) {
    auto& c = parent_->children_;
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
  } else {
    scene_->RemoveRoot(this);
  }
  parent_ = parent;
  ++scaleChanges_;
  ++parentChanges_;
  DropWorldCache();  // its world values now come through the new parent
  if (parent_) parent_->children_.push_back(this);
  else scene_->AddRoot(this);
  scene_->HierarchyChanged();
  // Needs the new parent_ in place, and must precede the activity comparison at the end.
  RefreshActiveInHierarchy();
  // Otherwise the local values stay as they are, and the object moves to wherever they put it
  // under the new parent.
  if (worldPositionStays) {
    localPos_ = parent_ ? parent_->InverseTransformPoint(wp) : wp;
    localRot_ = (parent_ ? parent_->rotation().Inverse() * wr : wr).Normalized();
    Vec3 ps = parent_ ? parent_->lossyScale() : Vec3::One();
    // World scale 4 under a parent of 2 gives local 2; under a zero parent scale the world value
    // is kept.
    auto div = [](float a, float b) { return b != 0 ? a / b : a; };
    localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
    ++scaleChanges_;
  }
  // Gives a new version even if the local values did not change, so a changed parent shows up in
  // transformVersion.
  Touch();
  bool nowActive = activeInHierarchy();
  // Comes last, so activation finds the links and the pose complete.
  if (wasActive != nowActive && !destroyPending_) {
    if (nowActive) engine().ActivateTree(this);
    else engine().DeactivateTree(this);
  }
}

Object* Object::child(int index) const {
  Materialize();
  if (index < 0 || index >= int(children_.size())) {
    Log::Error("Object.child: \"" + name_ + "\" has no child " + std::to_string(index) + " (it has " +
               std::to_string(children_.size()) + ")");
    return nullptr;
  }
  return children_[std::size_t(index)];
}

// Follows names separated by slashes, and an empty path gives the object itself. The first child
// with a matching name is taken without going back: if two children are called "a", "a/b" searches
// only the first.
Object* Object::Find(std::string_view path) const {
  const Object* cur = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Object* next = nullptr;
    // A path needs the objects along it, not their components' data or the
    // content of the siblings.
    cur->MaterializeShallow();
    for (Object* c : cur->children_)
      if (c->name_ == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Object*>(cur);
}

// Holds at any depth, but an object is not its own child.
bool Object::IsChildOf(const Object* ancestor) const {
  for (const Object* o = parent_; o; o = o->parent_)
    if (o == ancestor) return true;
  return false;
}

Object* Object::root() {
  Object* o = this;
  while (o->parent_) o = o->parent_;
  return o;
}

Component* Object::AddComponent(const ComponentType& type) {
  if (!type.create) {
    Log::Error("Object.AddComponent: type \"" + type.name + "\" cannot be created");
    return nullptr;
  }
  return Attach(type.create(), type);
}

Component* Object::Attach(std::unique_ptr<Component> c, const ComponentType& type) {
  MaterializeComponents();  // the components of its data come first
  Component* raw = c.get();
  // The back links are set before the engine receives the component through Relist.
  raw->object_ = this;
  raw->type_ = &type;
  raw->attachOrder_ = ++g_attachCounter;
  components_.push_back(std::move(c));
  NoteStructureChange();
  engine().Relist(raw);
  // On an inactive object, or while the engine is building, the component is attached without
  // being woken here.
  if (activeInHierarchy() && !destroyPending_ && !engine().building()) engine().AwakeAndEnable(raw);
  return raw;
}

void Object::RemoveComponent(Component* c) {
  // Null, a component of another object and one already destroyed are ignored. Nothing is erased
  // from components_ here; the engine's queue takes over.
  if (!c || &c->object() != this || c->destroyed_) return;
  engine().QueueComponentRemoval(c);
}

Component* Object::GetComponentByTypeName(std::string_view typeName) const {
  for (auto& c : components()) {
    if (!c->alive()) continue;
    // Climbs the base types, so asking for a base name also finds a derived component; the first
    // live match in list order wins.
    for (const ComponentType* t = &c->type(); t; t = t->base)
      if (t->name == typeName) return c.get();
  }
  return nullptr;
}

Component* FindComponentWhere(Object* object, bool (*test)(const Component*)) {
  if (!object) return nullptr;
  for (auto& c : object->components())
    if (c->alive() && test(c.get())) return c.get();
  return nullptr;
}

Component* FindComponentByTypeName(Object* object, const std::string& typeName) {
  return object ? object->GetComponentByTypeName(typeName) : nullptr;
}

}  // namespace engine
