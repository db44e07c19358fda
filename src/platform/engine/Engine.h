#pragma once
// The engine: owns the scenes, the clocks, the stored settings and the frame loop.
//
// One frame (Frame), in this order:
//   1. Clocks advance (real delta; game delta capped and scaled).
//   2. A scene load requested earlier switches here: the active scene's objects
//      are destroyed (survivors kept), the new scene is built, then activated.
//   3. The main-thread queue is drained and deferred log lines are written.
//   4. Subsystem::BeginFrame (input).
//   5. Start for components enabled since the last frame.
//   6. Zero or more fixed steps: FixedUpdate, then Subsystem::PhysicsStep.
//   7. Update.
//   8. Delayed calls that are due (in due order), then step routines whose wait is over.
//   9. LateUpdate.  10. Subsystem::Render.  11. Routines waiting for the end of the frame.
//  12. Delayed destructions that are due, then every destroyed object and removed
//      component is torn down (OnDisable, OnDestroy, handles read empty) and freed.
//  13. Subsystem::EndFrame.
// Exceptions thrown by a hook (an empty reference, say) are caught around that hook
// and logged with the component's type and the hook's name.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/AssetService.h"
#include "platform/engine/AsyncOperation.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Services.h"
#include "platform/engine/Subsystem.h"
#include "platform/engine/Time.h"

namespace engine {

struct EngineConfig {
  // Real time of one frame when frames are stepped without a measured delta.
  float frameDelta = 1.0f / 60.0f;
  std::uint64_t seed = 1;
  // Where the stored settings live: a file path, or ":memory:".
  std::string settingsPath = ":memory:";
  std::string platformName = "Desktop";
  // The content files' folder: empty for AssetService::DefaultRoot().
  std::string assetRoot;
};

class Engine {
 public:
  explicit Engine(EngineConfig config = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The running engine (the most recently created live one).
  static Engine& Get();
  static Engine* TryGet();
  const EngineConfig& config() const { return config_; }
  const std::string& platformName() const { return config_.platformName; }

  // --- Frames. ---
  void Frame() { Frame(config_.frameDelta); }
  void Frame(float realDelta);
  void RunFrames(int frames);
  // Steps frames of `frameDelta` until `realSeconds` have passed.
  void RunFor(float realSeconds);
  void Quit() { quit_ = true; }
  bool quitRequested() const { return quit_; }

  void AddSubsystem(Subsystem* s) { subsystems_.push_back(s); }
  // Adds a subsystem the engine owns: it is removed and destroyed at the end of
  // ~Engine, after every object has been torn down, in reverse order of adoption.
  void AdoptSubsystem(std::unique_ptr<Subsystem> s) {
    AddSubsystem(s.get());
    owned_.push_back(std::move(s));
  }
  void RemoveSubsystem(Subsystem* s);

  // --- Services (see Services.h). ---
  // This engine's service of type T, made on first use; destroyed with the
  // engine after every object and owned subsystem, the last made first.
  template <class T>
  T& Service() {
    return services_.Get<T>();
  }
  Services& services() { return services_; }

  // --- Objects. ---
  // Creates an object in the active scene (or under `parent`, in its scene).
  Object* CreateObject(std::string name, Object* parent = nullptr);
  // Destroys the object and its children at the end of this frame, or after
  // `delaySeconds` of game time.
  void Destroy(Object* object, float delaySeconds = 0);
  void Destroy(Component* component) {
    if (component) component->object().RemoveComponent(component);
  }
  // Keeps a root object (and its children) alive across scene loads.
  void DontDestroyOnLoad(Object* object);
  // While a batch is open, new objects are not activated; closing the last batch
  // activates them in creation order. Scene builders and prefab instantiation use it.
  void BeginBuild() { ++building_; }
  void EndBuild();

  // --- Scenes. ---
  static void RegisterScene(std::string name, SceneBuilder builder);
  static bool HasScene(std::string_view name);
  static std::vector<std::string> SceneNames();
  // Starts loading a registered scene; it replaces the active scene at step 2 of
  // the next frame. An unknown name logs an error and the returned operation never completes.
  AsyncHandle LoadSceneAsync(std::string_view name);
  Scene& activeScene() { return *active_; }
  Scene& persistentScene() { return *persistent_; }
  const std::string& activeSceneName() const { return active_->name(); }
  // Every root of the active scene and then the survivors' scene.
  std::vector<Object*> AllRoots() const;

  // --- Content files. ---
  AssetService& assets() { return assets_; }

  // --- Stored settings. ---
  Prefs& prefs() { return prefs_; }
  Prefs& appPrefs() { return appPrefs_; }
  SettingsDatabase& settingsDatabase() { return *db_; }

  // --- Application state. ---
  // Sends OnApplicationPause(paused) to every active component.
  void SetApplicationPaused(bool paused);
  bool applicationPaused() const { return paused_; }

  // --- Clocks (also through engine::Time). ---
  double gameTime() const { return gameTime_; }
  double realTime() const { return realTime_; }
  float deltaTime() const { return inFixed_ ? Time::kFixedDelta : delta_; }
  float unscaledDeltaTime() const { return unscaledDelta_; }
  float timeScale() const { return timeScale_; }
  void SetTimeScale(float s);
  std::uint64_t frameCount() const { return frame_; }
  bool inFixedStep() const { return inFixed_; }
  // True from the start of Frame to its end (a pending scene switch and the
  // main-thread queue included), so work done anywhere in it can wait for its end.
  bool frameRunning() const { return frameRunning_; }

  // --- Component lists. ---
  // The enabled components of type T (or derived from it) on active objects of
  // the active scene, then of the survivors' scene, each scene in its depth-first
  // order. The engine keeps one list per queried type up to date as components
  // are enabled, disabled, activated and destroyed, so a query costs what it returns.
  template <class T>
  std::vector<T*> ActiveComponents() {
    std::vector<T*> out;
    for (Scene* s : {active_.get(), persistent_.get()}) AppendActive(*s, out);
    return out;
  }
  // The same for one scene of this engine.
  template <class T>
  std::vector<T*> ActiveComponents(const Scene& scene) {
    std::vector<T*> out;
    AppendActive(scene, out);
    return out;
  }

  // Runs `f`, logging any exception with "<Type>.<hook> on <object>".
  template <class F>
  void Guard(Component* c, const char* hook, F&& f) {
    try {
      f();
    } catch (const std::exception& e) {
      LogHookError(c, hook, e.what());
    }
  }
  static void LogHookError(Component* c, const char* hook, const char* what);

 private:
  // The lifecycle steps objects, components and scenes drive.
  friend class Component;
  friend class Object;
  friend class Scene;
  void ActivateTree(Object* o);
  void DeactivateTree(Object* o);
  void EnableComponent(Component* c);
  void DisableComponent(Component* c);
  void AwakeAndEnable(Component* c);
  void QueueComponentRemoval(Component* c);
  void ScheduleInvoke(Component* c, std::string_view op, float delay, float repeat);
  void CancelInvokes(Component* c, std::string_view op);  // empty op: all
  bool IsInvoking(const Component* c, std::string_view op) const;
  RoutineHandle StartRoutine(Component* owner, Routine r, std::string name);
  void StopRoutines(Component* owner, std::string_view name, RoutineHandle h, bool all);
  bool building() const { return building_ > 0; }
  void NoteCreated(Object* o) {
    if (building_) built_.push_back(o);
  }

  // Puts the component into, or takes it out of, the lists of the types it
  // belongs to, after anything that changes isActiveAndEnabled().
  void Relist(Component* c);
  void Unlist(Component* c);
  // One list per queried type; a slot number per C++ type, shared by all engines.
  using Matcher = bool (*)(const Component*);
  static std::size_t NewListSlot(Matcher matches);
  template <class T>
  static std::size_t ListSlot() {
    static const std::size_t slot =
        NewListSlot([](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; });
    return slot;
  }
  // The listed components of a slot (built from every listed component the first time).
  const std::vector<Component*>& Listed(std::size_t slot);
  // The slots a component type belongs to (computed once per type).
  const std::vector<std::size_t>& SlotsOf(const Component& c);
  template <class T>
  void AppendActive(const Scene& scene, std::vector<T*>& out) {
    const std::size_t first = out.size();
    // A slot's list holds listed components only (enabled, on active objects, not destroyed).
    for (Component* c : Listed(ListSlot<T>()))
      if (&c->object().scene() == &scene) out.push_back(static_cast<T*>(c));
    if (out.size() - first < 2) return;
    scene.EnsureOrder();
    // Scene order: objects depth-first, an object's components in the order they were added.
    std::sort(out.begin() + std::ptrdiff_t(first), out.end(), [](const T* a, const T* b) {
      const Component* x = a;
      const Component* y = b;
      return x->object_->order_ != y->object_->order_ ? x->object_->order_ < y->object_->order_
                                                      : x->attachOrder_ < y->attachOrder_;
    });
  }

  struct InvokeEntry {
    Ref<Component> target;
    std::string op;
    float repeat;
  };
  struct RoutineEntry {
    std::uint64_t id;
    std::string name;
    Ref<Component> owner;
    Routine::Handle handle;
  };
  void SwitchScene();
  void RunStarts();
  void Tick(std::vector<Component*>& list, unsigned bit, const char* hook, void (Component::*fn)());
  void RunInvokes();
  void RunRoutines(bool endOfFrame);
  bool StepRoutine(std::uint64_t id, Routine::Handle h, bool endOfFrame);
  void DestroyPass();
  void TearDown(Object* o);
  // Tears down what hooks created under `o` while its subtree was torn down.
  void TearDownLate(Object* o);
  // Marks a subtree destroyed and takes its components off the engine's lists.
  void MarkDestroyed(Object* o);
  // Frees the destroyed subtrees under `tops` (torn down already).
  void FreeDestroyed(const std::vector<Object*>& tops);
  // Tears down every object still in `scene` (hooks run) and forgets every
  // pending reference the engine holds to them; the scene's destructor calls it.
  void TearDownScene(Scene& scene);
  void RemoveComponentNow(Component* c);
  void Compact();
  void DestroyRoutine(Routine::Handle h);
  Component* RoutineOwner(std::uint64_t id) const;
  std::string RoutineName(std::uint64_t id) const;

  EngineConfig config_;
  // First member, so it is the last destroyed (~Engine clears it explicitly).
  Services services_;
  AssetService assets_;
  std::shared_ptr<SettingsDatabase> db_;
  Prefs prefs_;
  Prefs appPrefs_;
  std::unique_ptr<Scene> active_;
  std::unique_ptr<Scene> persistent_;
  std::string pendingScene_;
  AsyncHandle pendingOp_;
  std::vector<Subsystem*> subsystems_;
  std::vector<std::unique_ptr<Subsystem>> owned_;

  std::vector<Component*> updateList_, fixedList_, lateList_;
  std::vector<Ref<Component>> startQueue_;
  std::vector<Ref<Component>> startSpare_;  // the start queue's other buffer (see RunStarts)
  // Pending delayed calls by (due game time, scheduling order).
  std::map<std::pair<double, std::uint64_t>, InvokeEntry> invokes_;
  std::uint64_t invokeSeq_ = 0;
  std::vector<RoutineEntry> routines_;
  std::uint64_t routineSeq_ = 0;
  std::vector<std::uint64_t> running_;  // routines on the call stack
  std::vector<Object*> destroyQueue_;
  std::vector<std::pair<Ref<Object>, double>> delayedDestroys_;
  std::vector<Component*> removedComponents_;
  bool loggedDestroyRounds_ = false;  // the destruction pass said once that it stopped after its last round
  int building_ = 0;
  std::vector<Object*> built_;
  struct ComponentList {
    bool built = false;
    std::vector<Component*> members;
  };
  std::vector<ComponentList> lists_;  // by slot
  std::vector<Component*> listed_;    // every listed component
  std::map<const ComponentType*, std::vector<std::size_t>> slotsOfType_;

  double gameTime_ = 0, realTime_ = 0, accumulator_ = 0;
  float delta_ = 0, unscaledDelta_ = 0, timeScale_ = 1;
  std::uint64_t frame_ = 0;
  bool inFixed_ = false;
  bool frameRunning_ = false;
  bool quit_ = false;
  bool paused_ = false;
};

}  // namespace engine
