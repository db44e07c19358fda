/*
 * Registers the button's fields, runs its clicks and turns click entries into objects from JSON
 * and back. Read resolves an entry's target to a live component and checks that the operation
 * exists; Click looks the operation up again by name when the entry runs. A failing entry is
 * logged and the rest still run.
 */
#include "platform/ui/Button.h"

#include "platform/engine/ComponentType.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"

namespace ui {

void Button::Describe(engine::TypeBuilder<Button>& t) {
  t.Field("interactable", &Button::interactable)
      .Field("onClick", &Button::onClick)
      .Field("pressedColor", &Button::pressedColor)
      .Operation("Click", &Button::Click);
}
RG_COMPONENT(Button)

void Button::AddCall(engine::Component* target, std::string operation) {
  onClick.push_back({engine::Ref<engine::Component>(target), std::move(operation), nullptr});
}

// Counts the click even when nothing is attached, and does not look at `interactable`, so a call
// from code clicks a disabled button too.
void Button::Click() {
  ++clicks_;
  // Copies: a call may change this button's lists (or destroy it).
  const std::vector<ButtonCall> calls = onClick;
  const auto listeners = listeners_;
  // Copied as well, because the log lines below may run after a call has destroyed this button.
  const std::string name = object().name();
  for (const ButtonCall& c : calls) {
    // Resolved only at this entry's turn: if an earlier entry destroyed the target, this one is
    // logged and skipped.
    engine::Component* target = c.target.get();
    if (!target) {
      engine::Log::Error("Button " + name + ": the target of click operation " + c.operation + " is gone");
      continue;
    }
    const engine::OperationInfo* op = target->type().FindOperation(c.operation);
    if (!op) {
      engine::Log::Error("Button " + name + ": " + target->type().name + " has no operation " + c.operation);
      continue;
    }
    engine::Engine::Get().Guard(target, c.operation.c_str(), [&] { op->call(*target, c.argument); });
  }
  for (const auto& f : listeners) {
    try {
      f();
    } catch (const std::exception& e) {
      engine::Log::Error("Button " + name + ": a click listener failed: " + e.what());
    }
  }
}

}  // namespace ui

namespace engine {

std::string FieldTraits<ui::ButtonCall>::Read(const nlohmann::json& v, ui::ButtonCall& out, RefResolver& r) {
  if (!v.is_object() || !v.contains("target") || !v.contains("operation") || !v["operation"].is_string())
    return TypeError("{target, component, operation}", v);
  std::string err;
  Object* o = r.ResolveObject(v["target"], err);
  if (!o) return "target: " + (err.empty() ? std::string("not found") : err);
  Component* c = nullptr;
  if (v.contains("component") && v["component"].is_string()) {
    c = FindComponentByTypeName(o, v["component"].get<std::string>());
    if (!c) return "target " + o->name() + " has no component " + v["component"].get<std::string>();
  } else {
    // Without a type: the first component that has the operation.
    for (auto& comp : o->components())
      if (comp->alive() && comp->type().FindOperation(v["operation"].get<std::string>())) {
        c = comp.get();
        break;
      }
    if (!c) return "target " + o->name() + " has no component with operation " + v["operation"].get<std::string>();
  }
  // Needed for a component named in the data; the search above has already proved this for the one
  // it found.
  if (!c->type().FindOperation(v["operation"].get<std::string>()))
    return c->type().name + " has no operation " + v["operation"].get<std::string>();
  // `out` is written only after every check has passed, so a failed read leaves it as it was.
  out.target.Reset(c);
  out.operation = v["operation"].get<std::string>();
  out.argument = v.contains("argument") ? v["argument"] : nlohmann::json(nullptr);
  return {};
}

nlohmann::json FieldTraits<ui::ButtonCall>::Write(const ui::ButtonCall& c) {
  return {{"target", nullptr}, {"operation", c.operation}};
}

}  // namespace engine
