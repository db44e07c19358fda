/*
 * Hands a component's requests to the engine that owns its object, passing the component itself as
 * the key under which delayed calls and routines are kept. Little beyond the enabled flag changes
 * here.
 */
#include "platform/engine/Component.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace engine {

Engine& Component::engine() const { return object_->engine(); }

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  Object::NoteStructureChange();
  // Without an object there is no engine to reach, so only the flag is recorded.
  if (!object_ || destroyed_) return;
  // Comes before the hooks, so the engine's lists already match the new state when OnEnable or
  // OnDisable runs.
  engine().Relist(this);
  if (on) engine().EnableComponent(this);
  else engine().DisableComponent(this);
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyed_ && alive() && object_->activeInHierarchy() && !object_->destroyPending();
}

// The repeat of -1 means once: RunInvokes puts back only entries whose repeat is above zero.
void Component::Invoke(std::string_view op, float seconds) { engine().ScheduleInvoke(this, op, seconds, -1); }

void Component::InvokeRepeating(std::string_view op, float seconds, float rate) {
  engine().ScheduleInvoke(this, op, seconds, rate);
}

void Component::CancelInvoke(std::string_view op) { engine().CancelInvokes(this, op); }
// An empty name matches every operation of this component.
void Component::CancelInvoke() { engine().CancelInvokes(this, {}); }
bool Component::IsInvoking(std::string_view op) const { return engine().IsInvoking(this, op); }

bool Component::CallOperation(std::string_view op) {
  const OperationInfo* info = type_->FindOperation(op);
  if (!info) {
    Log::Error(type_->name + ": no operation named \"" + std::string(op) + "\"");
    return false;
  }
  engine().Guard(this, info->name.c_str(), [&] { info->call(*this, nullptr); });
  return true;
}

RoutineHandle Component::StartRoutine(Routine routine, std::string name) {
  return engine().StartRoutine(this, std::move(routine), std::move(name));
}

void Component::StopRoutine(std::string_view name) { engine().StopRoutines(this, name, {}, false); }
void Component::StopRoutine(RoutineHandle h) { engine().StopRoutines(this, {}, h, false); }
void Component::StopAllRoutines() { engine().StopRoutines(this, {}, {}, true); }

}  // namespace engine
