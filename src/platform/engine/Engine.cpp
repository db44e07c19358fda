#include "platform/engine/Engine.h"

#include <algorithm>
#include <exception>

#include "platform/engine/Log.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"

namespace engine {
namespace {

// Live engines, newest last; the newest is the current one.
std::vector<Engine*>& LiveEngines() {
  static std::vector<Engine*> v;
  return v;
}
Engine* g_current = nullptr;

// The services used while no engine runs; the next engine takes them over.
Services& DetachedServices() {
  static Services* s = new Services;  // never destroyed: used up to the process's end
  return *s;
}

// What each list slot holds: a test of the component's C++ type.
std::vector<bool (*)(const Component*)>& SlotMatchers() {
  static std::vector<bool (*)(const Component*)> v;
  return v;
}

std::map<std::string, SceneBuilder, std::less<>>& SceneRegistry() {
  static std::map<std::string, SceneBuilder, std::less<>> r;
  return r;
}

// The log's kept lines are what happened in one engine's run: an engine made
// while no other is live starts them afresh (the log file and standard error
// keep everything). Done before any member is made, so what the members log
// (a damaged settings file) is kept.
EngineConfig StartKeptLines(EngineConfig config) {
  if (LiveEngines().empty()) Log::ClearLines();
  return config;
}

}  // namespace

Engine::Engine(EngineConfig config)
    : config_(StartKeptLines(std::move(config))),
      assets_(config_.assetRoot.empty() ? AssetService::DefaultRoot() : std::filesystem::path(config_.assetRoot)),
      db_(std::make_shared<SettingsDatabase>(config_.settingsPath)),
      prefs_(db_, "settings"),
      appPrefs_(db_, "app_preferences") {
  // What was set up while no engine ran (a program's flags configuring the
  // stand-ins) becomes this engine's.
  if (!g_current) services_.TakeOver(DetachedServices());
  services_.Get<MainThreadQueue>();
  LiveEngines().push_back(this);
  g_current = this;
  Random::Seed(config_.seed);
  active_ = std::make_unique<Scene>(*this, "");
  persistent_ = std::make_unique<Scene>(*this, "DontDestroyOnLoad");
}

Engine::~Engine() {
  // The hooks and service destructors below run against this engine's services,
  // even when a newer engine is the current one.
  g_current = this;
  // Tear everything down with hooks, as a scene unload would.
  for (Scene* s : {active_.get(), persistent_.get()})
    for (Object* r : s->roots()) Destroy(r);
  DestroyPass();
  for (auto& r : routines_) DestroyRoutine(r.handle);
  routines_.clear();
  active_.reset();
  persistent_.reset();
  while (!owned_.empty()) {
    RemoveSubsystem(owned_.back().get());
    owned_.pop_back();
  }
  // The services go last.
  services_.Clear();
  auto& live = LiveEngines();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  g_current = live.empty() ? nullptr : live.back();
}

Engine& Engine::Get() {
  if (!g_current) throw EmptyReference("no engine is running");
  return *g_current;
}

Engine* Engine::TryGet() { return g_current; }

Services& Services::Current() { return g_current ? g_current->services() : DetachedServices(); }

void Engine::RemoveSubsystem(Subsystem* s) {
  subsystems_.erase(std::remove(subsystems_.begin(), subsystems_.end(), s), subsystems_.end());
}

void Engine::SetTimeScale(float s) { timeScale_ = std::clamp(s, 0.0f, 100.0f); }

// ---------------------------------------------------------------------------
// Frame loop

void Engine::Frame(float realDelta) {
  // An engine is the current one during its own frame (its components and
  // subsystems reach its services), and the one before is current again after.
  struct CurrentDuringFrame {
    Engine* previous;
    Engine* self;
    bool wasRunning;
    ~CurrentDuringFrame() {
      self->frameRunning_ = wasRunning;
      auto& live = LiveEngines();
      if (std::find(live.begin(), live.end(), previous) != live.end()) g_current = previous;
    }
  } current{g_current, this, frameRunning_};
  g_current = this;
  frameRunning_ = true;
  ++frame_;
  realDelta = std::max(realDelta, 0.0f);
  unscaledDelta_ = realDelta;
  realTime_ += realDelta;
  delta_ = std::min(realDelta, Time::kMaxDelta) * timeScale_;
  gameTime_ += delta_;

  if (!pendingScene_.empty()) SwitchScene();
  services_.Get<MainThreadQueue>().Drain();
  Log::FlushDeferred();
  for (Subsystem* s : subsystems_) s->BeginFrame();
  RunStarts();

  accumulator_ += delta_;
  while (accumulator_ >= double(Time::kFixedDelta) - 1e-9) {
    accumulator_ -= double(Time::kFixedDelta);
    inFixed_ = true;
    Tick(fixedList_, Component::kWantsFixedUpdate, "FixedUpdate", &Component::FixedUpdate);
    for (Subsystem* s : subsystems_) s->PhysicsStep(Time::kFixedDelta);
    inFixed_ = false;
  }

  Tick(updateList_, Component::kWantsUpdate, "Update", &Component::Update);
  RunInvokes();
  RunRoutines(false);
  Tick(lateList_, Component::kWantsLateUpdate, "LateUpdate", &Component::LateUpdate);
  for (Subsystem* s : subsystems_) s->Render();
  RunRoutines(true);

  for (auto& [obj, due] : delayedDestroys_)
    if (obj && due <= gameTime_) Destroy(obj.get());
  std::erase_if(delayedDestroys_, [&](auto& d) { return !d.first || d.second <= gameTime_; });
  DestroyPass();
  for (Subsystem* s : subsystems_) s->EndFrame();
}

void Engine::RunFrames(int frames) {
  for (int i = 0; i < frames && !quit_; ++i) Frame();
}

void Engine::RunFor(float realSeconds) {
  double end = realTime_ + double(realSeconds) - 1e-9;
  while (realTime_ < end && !quit_) Frame();
}

void Engine::LogHookError(Component* c, const char* hook, const char* what) {
  Log::Error((c ? c->type().name : std::string("?")) + "." + hook + " on \"" +
             (c ? c->object().name() : std::string("?")) + "\": " + what);
}

void Engine::RunStarts() {
  if (startQueue_.empty()) return;
  // The queue's two buffers take turns, so starting components asks for no memory
  // once they have grown; one enabled by a Start goes into the other buffer.
  std::vector<Ref<Component>> queue = std::move(startSpare_);
  queue.swap(startQueue_);
  for (auto& r : queue) {
    Component* c = r.get();
    if (!c) continue;
    c->startQueued_ = false;
    // One not enabled now starts when next enabled. (Listed: enabled, active
    // and not destroyed, kept up to date as that changes.)
    if (c->started_ || !c->listed_) continue;
    c->started_ = true;
    Guard(c, "Start", [c] { c->Start(); });
  }
  queue.clear();
  startSpare_ = std::move(queue);
}

void Engine::Tick(std::vector<Component*>& list, unsigned bit, const char* hook, void (Component::*fn)()) {
  // Components that do not override this hook, or are no longer enabled and
  // active, leave the list; enabling a component puts it back. Whether one is
  // enabled and active is its listed flag, which Relist keeps equal to
  // isActiveAndEnabled() as its object, its parents or the component change.
  auto leaves = [bit](const Component* c) { return !(c->wants_ & bit) || !c->listed_; };
  bool drop = false;
  for (std::size_t i = 0; i < list.size(); ++i) {
    Component* c = list[i];
    if (leaves(c)) {
      drop = true;
      continue;
    }
    if (!c->started_) continue;
    Guard(c, hook, [c, fn] { (c->*fn)(); });
  }
  if (drop)
    std::erase_if(list, [bit, &leaves](Component* c) {
      if (!leaves(c)) return false;
      c->ticked_ &= ~bit;
      return true;
    });
}

// ---------------------------------------------------------------------------
// Activation

void Engine::AwakeAndEnable(Component* c) {
  if (c->destroyed_) return;
  if (!c->awoken_) {
    c->awoken_ = true;
    Guard(c, "Awake", [c] { c->Awake(); });
  }
  if (c->enabled_ && !c->onEnableCalled_ && c->isActiveAndEnabled()) EnableComponent(c);
}

void Engine::EnableComponent(Component* c) {
  if (!c->awoken_ || c->onEnableCalled_ || !c->isActiveAndEnabled()) return;
  c->onEnableCalled_ = true;
  auto add = [c](std::vector<Component*>& list, unsigned bit) {
    if (!(c->wants_ & bit) || (c->ticked_ & bit)) return;
    c->ticked_ |= bit;
    list.push_back(c);
  };
  add(updateList_, Component::kWantsUpdate);
  add(fixedList_, Component::kWantsFixedUpdate);
  add(lateList_, Component::kWantsLateUpdate);
  if (!c->started_ && !c->startQueued_) {
    c->startQueued_ = true;
    startQueue_.emplace_back(c);
  }
  Guard(c, "OnEnable", [c] { c->OnEnable(); });
}

void Engine::DisableComponent(Component* c) {
  if (!c->onEnableCalled_) return;
  c->onEnableCalled_ = false;
  Guard(c, "OnDisable", [c] { c->OnDisable(); });
}

void Engine::ActivateTree(Object* o) {
  if (building_ || o->destroyPending() || !o->activeInHierarchy()) return;
  if (o->deferred()) {
    // Content still kept as data (the children of an object looked into while
    // it was inactive) is built first and woken below in tree order, parents
    // before children, as when it was built with the rest.
    const std::size_t mark = built_.size();
    ++building_;
    o->Materialize();
    --building_;
    built_.resize(mark);
  }
  for (std::size_t i = 0; i < o->components_.size(); ++i) {
    if (!o->activeInHierarchy()) return;
    AwakeAndEnable(o->components_[i].get());
  }
  for (std::size_t i = 0; i < o->children_.size(); ++i)
    if (o->children_[i]->activeSelf()) ActivateTree(o->children_[i]);
}

void Engine::DeactivateTree(Object* o) {
  for (std::size_t i = 0; i < o->components_.size(); ++i) {
    Component* c = o->components_[i].get();
    DisableComponent(c);
    StopRoutines(c, {}, {}, true);
  }
  for (std::size_t i = 0; i < o->children_.size(); ++i)
    if (o->children_[i]->activeSelf()) DeactivateTree(o->children_[i]);
}

void Engine::EndBuild() {
  if (building_ == 0 || --building_ > 0) return;
  std::vector<Object*> built;
  built.swap(built_);
  // Only the tops of what was built are activated (each activates its subtree).
  std::vector<const Object*> set(built.begin(), built.end());
  std::sort(set.begin(), set.end());
  for (Object* o : built)
    if (!o->parent() || !std::binary_search(set.begin(), set.end(), o->parent())) ActivateTree(o);
}

// ---------------------------------------------------------------------------
// Objects and destruction

Object* Engine::CreateObject(std::string name, Object* parent) {
  Scene& s = parent ? parent->scene() : *active_;
  return s.CreateObject(std::move(name), parent);
}

void Engine::Destroy(Object* o, float delay) {
  if (!o || o->destroyPending_) return;
  if (delay > 0) {
    delayedDestroys_.emplace_back(Ref<Object>(o), gameTime_ + double(delay));
    return;
  }
  destroyQueue_.push_back(o);
}

void Engine::DontDestroyOnLoad(Object* o) {
  if (!o) return;
  if (o->parent()) {
    Log::Warning("DontDestroyOnLoad: \"" + o->name() + "\" is not a root object; its root is kept instead");
    o = o->root();
  }
  if (&o->scene() == persistent_.get()) return;
  Scene& from = o->scene();
  std::vector<Object*> subtree;
  from.Collect(o, subtree);
  from.RemoveRoot(o);
  for (Object* x : subtree) persistent_->Adopt(from.Take(x));
  persistent_->AddRoot(o);
}

void Engine::QueueComponentRemoval(Component* c) {
  if (c->destroyed_) return;
  c->destroyed_ = true;
  Object::NoteStructureChange();
  Relist(c);
  removedComponents_.push_back(c);
}

// ---------------------------------------------------------------------------
// Component lists

std::size_t Engine::NewListSlot(Matcher matches) {
  SlotMatchers().push_back(matches);
  return SlotMatchers().size() - 1;
}

const std::vector<std::size_t>& Engine::SlotsOf(const Component& c) {
  // Every component of one ComponentType has the same C++ type, so the type
  // tests run once per component type (again when a new slot appears).
  auto& slots = slotsOfType_[c.type_];
  if (slots.empty() || slots.front() != SlotMatchers().size()) {
    const auto& matchers = SlotMatchers();
    slots.assign(1, matchers.size());  // first entry: the number of slots tested
    for (std::size_t i = 0; i < matchers.size(); ++i)
      if (matchers[i](&c)) slots.push_back(i);
  }
  return slots;
}

void Engine::Relist(Component* c) {
  const bool should = c->isActiveAndEnabled();
  if (should == c->listed_) return;
  if (!should) {
    Unlist(c);
    return;
  }
  c->listed_ = true;
  c->listedAt_ = std::uint32_t(listed_.size());
  listed_.push_back(c);
  const auto& slots = SlotsOf(*c);
  for (std::size_t k = 1; k < slots.size(); ++k)
    if (slots[k] < lists_.size() && lists_[slots[k]].built) lists_[slots[k]].members.push_back(c);
}

void Engine::Unlist(Component* c) {
  if (!c->listed_) return;
  c->listed_ = false;
  Component* last = listed_.back();
  listed_[c->listedAt_] = last;
  last->listedAt_ = c->listedAt_;
  listed_.pop_back();
  const auto& slots = SlotsOf(*c);
  for (std::size_t k = 1; k < slots.size(); ++k) {
    if (slots[k] >= lists_.size()) continue;
    auto& m = lists_[slots[k]].members;
    auto it = std::find(m.begin(), m.end(), c);
    if (it == m.end()) continue;
    *it = m.back();
    m.pop_back();
  }
}

const std::vector<Component*>& Engine::Listed(std::size_t slot) {
  if (slot >= lists_.size()) lists_.resize(slot + 1);
  ComponentList& list = lists_[slot];
  if (!list.built) {
    list.built = true;
    const auto matches = SlotMatchers()[slot];
    for (Component* c : listed_)
      if (matches(c)) list.members.push_back(c);
  }
  return list.members;
}

void Engine::TearDown(Object* o) {
  Object::NoteStructureChange();
  // Children first, so a parent's OnDestroy still sees live children.
  for (std::size_t i = o->children_.size(); i-- > 0;) TearDown(o->children_[i]);
  for (auto& up : o->components_) {
    Component* c = up.get();
    Unlist(c);
    DisableComponent(c);
    StopRoutines(c, {}, {}, true);
    CancelInvokes(c, {});
    if (c->awoken_ && !c->destroyed_) {
      c->destroyed_ = true;
      Guard(c, "OnDestroy", [c] { c->OnDestroy(); });
    }
    c->destroyed_ = true;
    c->Kill();
  }
  o->Kill();
}

void Engine::TearDownLate(Object* o) {
  // An object a hook created under a dying one is freed with it, so it is torn
  // down too, or its components would stay in the engine's lists. By index:
  // what its own hooks create is appended and met in turn.
  for (std::size_t i = 0; i < o->children_.size(); ++i) {
    Object* c = o->children_[i];
    if (c->alive()) {
      MarkDestroyed(c);
      TearDown(c);
    }
    TearDownLate(c);
  }
}

void Engine::TearDownScene(Scene& scene) {
  auto inScene = [&scene](const Object* o) { return &o->scene() == &scene; };
  std::erase_if(destroyQueue_, inScene);
  std::erase_if(built_, inScene);
  std::erase_if(removedComponents_, [&](const Component* c) { return inScene(c->object_); });
  std::vector<Object*> all = scene.BuiltObjects();
  for (Object* x : all) {
    x->destroyPending_ = true;
    for (auto& c : x->components_) Unlist(c.get());
  }
  const std::vector<Object*> roots = scene.roots();
  for (Object* r : roots) TearDown(r);
  for (Object* r : roots) TearDownLate(r);
  Compact();
}

void Engine::RemoveComponentNow(Component* c) {
  DisableComponent(c);
  StopRoutines(c, {}, {}, true);
  CancelInvokes(c, {});
  if (c->awoken_) Guard(c, "OnDestroy", [c] { c->OnDestroy(); });
  c->Kill();
}

void Engine::DestroyPass() {
  // Repeat: OnDestroy hooks may destroy more, up to a bound, so hooks that keep
  // destroying do not hold the frame forever; what is left waits for the next pass.
  constexpr int kRounds = 8;
  for (int round = 0; round < kRounds && (!destroyQueue_.empty() || !removedComponents_.empty()); ++round) {
    std::vector<Component*> comps;
    comps.swap(removedComponents_);
    for (Component* c : comps) RemoveComponentNow(c);

    std::vector<Object*> queue;
    queue.swap(destroyQueue_);
    std::vector<Object*> tops;
    for (Object* o : queue) {
      if (o->destroyPending_) continue;
      MarkDestroyed(o);
      tops.push_back(o);
    }
    for (Object* o : tops) TearDown(o);
    for (Object* o : tops) TearDownLate(o);
    Compact();
    // Free components that were removed alone.
    for (Component* c : comps) {
      Object::NoteStructureChange();
      auto& v = c->object_->components_;
      v.erase(std::remove_if(v.begin(), v.end(), [c](auto& p) { return p.get() == c; }), v.end());
    }
    FreeDestroyed(tops);
  }
  if ((!destroyQueue_.empty() || !removedComponents_.empty()) && !loggedDestroyRounds_) {
    loggedDestroyRounds_ = true;
    Log::Warning("engine: destruction stopped after " + std::to_string(kRounds) +
                 " rounds of OnDestroy hooks destroying more; " + std::to_string(destroyQueue_.size()) +
                 " object(s) and " + std::to_string(removedComponents_.size()) +
                 " component(s) wait for the next pass (said once)");
  }
}

void Engine::MarkDestroyed(Object* o) {
  // Parent before children, as the scene's depth-first order.
  o->destroyPending_ = true;
  for (auto& c : o->components_) Unlist(c.get());
  for (Object* ch : o->children_) MarkDestroyed(ch);
}

void Engine::FreeDestroyed(const std::vector<Object*>& tops) {
  if (tops.empty()) return;
  // Out of their parents' child lists and their scenes' roots: one pass over
  // each list that lost any, so that destroying many siblings stays linear.
  std::vector<Object*> sorted(tops);
  std::vector<Object*> parents;
  std::vector<Scene*> scenes;
  for (Object* o : tops) {
    if (o->parent_) parents.push_back(o->parent_);
    else scenes.push_back(&o->scene());
  }
  auto unique = [](auto& v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
  };
  unique(sorted);
  unique(parents);
  unique(scenes);
  auto isTop = [&sorted](const Object* o) {
    return o->destroyPending_ && std::binary_search(sorted.begin(), sorted.end(), o);
  };
  for (Object* p : parents) std::erase_if(p->children_, isTop);
  // A scene that lost every root (a scene unloaded whole) holds only objects
  // of the subtrees destroyed here: its list of objects is freed in one go.
  std::vector<Scene*> emptied;
  for (Scene* s : scenes) {
    std::erase_if(s->roots_, isTop);
    s->HierarchyChanged();
    if (s->roots_.empty()) emptied.push_back(s);
  }
  if (!parents.empty()) Object::NoteStructureChange();
  // Each other subtree freed in depth-first order, parent before children.
  std::vector<Object*> sub;
  for (Object* o : tops) {
    Scene& s = o->scene();
    if (std::find(emptied.begin(), emptied.end(), &s) != emptied.end()) continue;
    sub.clear();
    s.Collect(o, sub);
    o->parent_ = nullptr;
    for (Object* x : sub) s.Take(x).reset();
  }
  for (Scene* s : emptied) s->objects_.clear();
}

void Engine::Compact() {
  // Components are still in memory here (killed, freed after this pass).
  auto dropDead = [](std::vector<Component*>& list, unsigned bit) {
    std::erase_if(list, [bit](Component* c) {
      if (!c) return true;
      if (c->alive() && !c->destroyed_) return false;
      c->ticked_ &= ~bit;
      return true;
    });
  };
  dropDead(updateList_, Component::kWantsUpdate);
  dropDead(fixedList_, Component::kWantsFixedUpdate);
  dropDead(lateList_, Component::kWantsLateUpdate);
}

// ---------------------------------------------------------------------------
// Scenes

void Engine::RegisterScene(std::string name, SceneBuilder builder) {
  SceneRegistry()[std::move(name)] = std::move(builder);
}

bool Engine::HasScene(std::string_view name) { return SceneRegistry().count(name) > 0; }

std::vector<std::string> Engine::SceneNames() {
  std::vector<std::string> out;
  for (auto& [n, b] : SceneRegistry()) out.push_back(n);
  return out;
}

AsyncHandle Engine::LoadSceneAsync(std::string_view name) {
  auto op = std::make_shared<AsyncOperation>();
  if (!HasScene(name)) {
    Log::Error("LoadSceneAsync: no scene named \"" + std::string(name) + "\"");
    return op;
  }
  if (pendingOp_)
    Log::Warning("LoadSceneAsync: \"" + std::string(name) + "\" replaces the pending load of \"" + pendingScene_ +
                 "\"");
  pendingScene_ = std::string(name);
  pendingOp_ = op;
  return op;
}

void Engine::SwitchScene() {
  std::string name = std::move(pendingScene_);
  pendingScene_.clear();
  AsyncHandle op = std::move(pendingOp_);
  pendingOp_.reset();
  for (Object* r : active_->roots()) Destroy(r);
  DestroyPass();
  active_ = std::make_unique<Scene>(*this, name);
  auto it = SceneRegistry().find(name);
  BeginBuild();
  try {
    it->second(*active_);
  } catch (const std::exception& e) {
    Log::Error("scene \"" + name + "\" failed to build: " + e.what());
  }
  EndBuild();
  if (op) op->Complete();
}

std::vector<Object*> Engine::AllRoots() const {
  std::vector<Object*> out = active_->roots();
  out.insert(out.end(), persistent_->roots().begin(), persistent_->roots().end());
  return out;
}

void Engine::SetApplicationPaused(bool paused) {
  paused_ = paused;
  std::vector<Object*> all = active_->BuiltObjects();
  auto more = persistent_->BuiltObjects();
  all.insert(all.end(), more.begin(), more.end());
  for (Object* o : all) {
    if (!o->activeInHierarchy()) continue;
    for (auto& c : o->components())
      if (c->isActiveAndEnabled()) {
        Component* p = c.get();
        Guard(p, "OnApplicationPause", [p, paused] { p->OnApplicationPause(paused); });
      }
  }
}

// ---------------------------------------------------------------------------
// Delayed calls

void Engine::ScheduleInvoke(Component* c, std::string_view op, float delay, float repeat) {
  if (!c->type().FindOperation(op)) {
    Log::Error(c->type().name + ".Invoke: no operation named \"" + std::string(op) + "\"");
    return;
  }
  invokes_.emplace(std::make_pair(gameTime_ + double(std::max(delay, 0.0f)), ++invokeSeq_),
                   InvokeEntry{Ref<Component>(c), std::string(op), repeat});
}

void Engine::CancelInvokes(Component* c, std::string_view op) {
  std::erase_if(invokes_,
                [&](const auto& kv) { return kv.second.target.get() == c && (op.empty() || kv.second.op == op); });
}

bool Engine::IsInvoking(const Component* c, std::string_view op) const {
  for (auto& [key, e] : invokes_)
    if (e.target.get() == c && (op.empty() || e.op == op)) return true;
  return false;
}

void Engine::RunInvokes() {
  while (!invokes_.empty() && invokes_.begin()->first.first <= gameTime_ + 1e-9) {
    auto node = invokes_.extract(invokes_.begin());
    Component* c = node.mapped().target.get();
    if (!c) continue;
    std::string name = node.mapped().op;
    if (node.mapped().repeat > 0) {
      node.key() = {node.key().first + double(node.mapped().repeat), ++invokeSeq_};
      invokes_.insert(std::move(node));
    }
    const OperationInfo* info = c->type().FindOperation(name);
    Guard(c, name.c_str(), [&] { info->call(*c, nullptr); });
  }
}

// ---------------------------------------------------------------------------
// Step routines

RoutineHandle Engine::StartRoutine(Component* owner, Routine r, std::string name) {
  if (!r.valid()) return {};
  if (!owner->object().activeInHierarchy()) {
    Log::Error(owner->type().name + ".StartRoutine: \"" + owner->object().name() + "\" is inactive, so the routine \"" +
               name + "\" cannot start");
    return {};
  }
  const std::uint64_t id = ++routineSeq_;
  const Routine::Handle handle = r.Release();
  routines_.push_back({id, std::move(name), Ref<Component>(owner), handle});
  // Runs at once, up to its first wait.
  bool finished = StepRoutine(id, handle, false);
  for (auto& x : routines_)
    if (x.id == id) {
      if (finished) {
        DestroyRoutine(x.handle);
        x.handle = {};
      }
      break;
    }
  return {id};
}

Component* Engine::RoutineOwner(std::uint64_t id) const {
  for (auto& x : routines_)
    if (x.id == id) return x.handle ? x.owner.get() : nullptr;
  return nullptr;
}

std::string Engine::RoutineName(std::uint64_t id) const {
  for (auto& x : routines_)
    if (x.id == id) return x.name;
  return {};
}

void Engine::DestroyRoutine(Routine::Handle h) {
  if (!h) return;
  if (auto inner = h.promise().inner) DestroyRoutine(inner);
  h.destroy();
}

void Engine::StopRoutines(Component* owner, std::string_view name, RoutineHandle h, bool all) {
  for (auto& e : routines_) {
    if (!e.handle || e.owner.get() != owner) continue;
    if (all || (h && e.id == h.id) || (!name.empty() && e.name == name)) {
      e.owner.Reset();
      // A routine cannot be destroyed while it runs (it stopped itself, or an
      // outer routine is on the stack): the scheduler drops it when it yields.
      if (std::find(running_.begin(), running_.end(), e.id) == running_.end()) {
        DestroyRoutine(e.handle);
        e.handle = {};
      }
    }
  }
}

// Advances one routine (`h`, the routine `id` or one it awaits) as far as its
// waits allow; returns true when it has ended. Takes the id and the handle rather
// than the routine's entry, which a routine started meanwhile may move.
bool Engine::StepRoutine(std::uint64_t id, Routine::Handle h, bool endOfFrame) {
  for (;;) {
    auto& p = h.promise();
    if (h.done()) return true;
    bool ready = false;
    switch (p.wait) {
      case WaitKind::None: ready = true; break;
      case WaitKind::NextFrame: ready = !endOfFrame && frame_ > p.frame; break;
      case WaitKind::EndOfFrame: ready = endOfFrame; break;
      case WaitKind::GameSeconds: ready = !endOfFrame && frame_ > p.frame && gameTime_ >= p.until - 1e-9; break;
      case WaitKind::RealSeconds: ready = !endOfFrame && frame_ > p.frame && realTime_ >= p.until - 1e-9; break;
      case WaitKind::Async: ready = !endOfFrame && (!p.async || p.async->isDone()); break;
      case WaitKind::Until: ready = !endOfFrame && (!p.predicate || p.predicate()); break;
      case WaitKind::Inner: {
        if (!StepRoutine(id, p.inner, endOfFrame)) return false;
        DestroyRoutine(p.inner);
        p.inner = {};
        ready = true;
        break;
      }
    }
    if (!ready) return false;
    p.wait = WaitKind::None;
    Component* owner = RoutineOwner(id);
    if (!owner) return true;
    running_.push_back(id);
    try {
      h.resume();
      if (p.error) std::rethrow_exception(std::exchange(p.error, nullptr));
    } catch (const std::exception& ex) {
      // The hook's name ("routine NAME") is put together only when there is an error to log.
      LogHookError(owner, ("routine " + RoutineName(id)).c_str(), ex.what());
    }
    running_.pop_back();
    if (h.done()) return true;
    if (!RoutineOwner(id)) return true;  // stopped while it ran
    if (p.wait != WaitKind::Inner) return false;
    // A nested routine was just awaited: start it at once.
  }
}

void Engine::RunRoutines(bool endOfFrame) {
  std::size_t n = routines_.size();
  for (std::size_t i = 0; i < n && i < routines_.size(); ++i) {
    const std::uint64_t id = routines_[i].id;
    const Routine::Handle handle = routines_[i].handle;
    if (!handle) continue;
    if (std::find(running_.begin(), running_.end(), id) != running_.end()) continue;
    bool ended = !routines_[i].owner || StepRoutine(id, handle, endOfFrame);
    if (ended) {
      // Find it again: the vector may have grown while it ran.
      for (auto& x : routines_)
        if (x.id == id) {
          DestroyRoutine(x.handle);
          x.handle = {};
          break;
        }
    }
  }
  std::erase_if(routines_, [](const RoutineEntry& x) { return !x.handle; });
}

}  // namespace engine
