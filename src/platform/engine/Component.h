#pragma once
// The component base: public fields in the derived class, lifecycle hooks here.
//
// Call order, per component (tested in tests/platform/engine):
//   1. Awake        once, when its object is first active in the hierarchy (at once
//                   on activation, or after the whole scene is built for scene loads).
//   2. OnEnable     right after Awake, and every time it becomes enabled and active.
//   3. Start        once, at the start of the first frame in which it is enabled,
//                   before its first Update; a component enabled during a frame's
//                   updates gets it at the start of the next frame.
//   4. FixedUpdate  every physics step (0.02 s of game time), before the physics world steps.
//      contact / trigger / joint-break hooks, after the step that produced them.
//   5. Update       every frame.  6. LateUpdate every frame, after all Updates,
//                   delayed calls and routines.
//   7. OnDisable    when disabled or its object leaves the hierarchy's active state,
//                   and before OnDestroy.
//   8. OnDestroy    once, when its object or the component is removed (end of frame).
// Within one activation, objects run parent first, then children in order, and an
// object's components in the order they were added.
//
// Hooks are public so the engine and the physics platform can call them; system
// code does not call another component's hooks.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"

namespace physics {
struct Collision;
class Collider;
}  // namespace physics

namespace engine {

class Object;
class Engine;
struct ComponentType;

class Component : public Tracked {
 public:
  Component() = default;
  ~Component() override = default;

  // --- Lifecycle hooks (empty by default). ---
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // A component that does not override Update/FixedUpdate/LateUpdate is dropped
  // from that tick list after its first call, so only what asks is ticked.
  virtual void Update() { wants_ &= ~kWantsUpdate; }
  virtual void FixedUpdate() { wants_ &= ~kWantsFixedUpdate; }
  virtual void LateUpdate() { wants_ &= ~kWantsLateUpdate; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // Physics events, dispatched after the physics step that produced them.
  virtual void OnCollisionEnter(const physics::Collision&) {}
  virtual void OnCollisionExit(const physics::Collision&) {}
  virtual void OnTriggerEnter(physics::Collider&) {}
  virtual void OnTriggerExit(physics::Collider&) {}
  virtual void OnJointBreak(float /*breakForce*/) {}
  // The application went to the background (true) or came back (false).
  virtual void OnApplicationPause(bool /*paused*/) {}

  // --- Operations. ---
  Object& object() const { return *object_; }
  Engine& engine() const;
  const ComponentType& type() const { return *type_; }
  bool enabled() const { return enabled_; }
  // Enables or disables the component; runs OnEnable/OnDisable when its object is active.
  void SetEnabled(bool on);
  // Enabled, object active in the hierarchy and not yet destroyed.
  bool isActiveAndEnabled() const;

  // Delayed call by name on game time; the name must be an operation of the
  // component's type (see ComponentType). Cancelled when the component or its
  // object is destroyed; it still runs while the object is inactive.
  void Invoke(std::string_view operation, float seconds);
  // Calls the operation after `seconds`, then every `rate` seconds.
  void InvokeRepeating(std::string_view operation, float seconds, float rate);
  void CancelInvoke(std::string_view operation);
  void CancelInvoke();
  bool IsInvoking(std::string_view operation) const;
  // Calls an operation of the component's type by name at once; logs and
  // returns false when there is none.
  bool CallOperation(std::string_view operation);

  // Starts a step routine; it runs at once up to its first wait. Stopped by
  // name, by handle, or when the object is deactivated or destroyed.
  RoutineHandle StartRoutine(Routine routine, std::string name = {});
  void StopRoutine(std::string_view name);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

  // A component of type T on the same object (see Object::GetComponent). The
  // object's type is a template parameter so this header needs only its name;
  // calling it needs "platform/engine/Object.h".
  template <class T, class O = Object>
  T* GetComponent() const {
    return static_cast<const O*>(object_)->template GetComponent<T>();
  }

 private:
  friend class Object;
  friend class Engine;
  static constexpr unsigned kWantsUpdate = 1, kWantsFixedUpdate = 2, kWantsLateUpdate = 4;
  Object* object_ = nullptr;
  const ComponentType* type_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool onEnableCalled_ = false;  // OnEnable ran and OnDisable has not yet
  bool destroyed_ = false;
  bool startQueued_ = false;
  // In the engine's lists of enabled components on active objects (see Engine::Relist).
  bool listed_ = false;
  std::uint32_t listedAt_ = 0;     // position in the engine's list of every listed component
  std::uint64_t attachOrder_ = 0;  // increases with each component attached (scene order among siblings)
  unsigned wants_ = kWantsUpdate | kWantsFixedUpdate | kWantsLateUpdate;
  // Which of the engine's tick lists hold the component (the kWants* bits), so
  // enabling it again is a flag test rather than a search of the lists.
  unsigned ticked_ = 0;
};

}  // namespace engine
