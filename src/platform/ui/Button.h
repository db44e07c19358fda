#pragma once
// A clickable UI element: a press and release both inside its rectangle (and
// while interactable) is a click. A click calls every entry of `onClick` in
// order: a component operation by name (set in scene data or code) or a
// function added by code. The object's Image, when there is one, is tinted
// while pressed.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/FieldTraits.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Math.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace ui {

// One entry of a click list. In scene data:
//   {"target": "Canvas/Panel", "component": "GameManager", "operation": "OpenCharacterPanel"}
// ("argument" optional: passed to operations that take one).
struct ButtonCall {
  engine::Ref<engine::Component> target;
  std::string operation;
  nlohmann::json argument;
};

class Button : public engine::Component {
 public:
  bool interactable = true;
  std::vector<ButtonCall> onClick;
  engine::Color pressedColor{0.78f, 0.78f, 0.78f, 1};

  static void Describe(engine::TypeBuilder<Button>& t);

  // Adds a function called on every click, after the scene-data entries.
  void AddListener(std::function<void()> f) { listeners_.push_back(std::move(f)); }
  // Adds an operation by name of a component.
  void AddCall(engine::Component* target, std::string operation);
  // Performs a click now (what a press and release on it do).
  void Click();
  // Number of clicks so far.
  int clickCount() const { return clicks_; }
  // Pressed and not yet released (drawn tinted).
  bool pressed() const { return pressed_; }

  // --- Used by the UI system. ---
  void SetPressed(bool p) { pressed_ = p; }

 private:
  std::vector<std::function<void()>> listeners_;
  int clicks_ = 0;
  bool pressed_ = false;
};

}  // namespace ui

namespace engine {
template <>
struct FieldTraits<ui::ButtonCall> {
  static const char* Name() { return "click entry {target, component, operation}"; }
  static std::string Read(const nlohmann::json& v, ui::ButtonCall& out, RefResolver& r);
  static nlohmann::json Write(const ui::ButtonCall& c);
};
}  // namespace engine
