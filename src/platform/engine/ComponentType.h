#pragma once
// Component type descriptors: the type's name, a factory, its field table (read
// by the scene loader, whose errors name the field) and its operations by name
// (for delayed calls and UI buttons).
//
// A component declares them once, in a static Describe:
//
//   class Splash : public engine::Component {
//    public:
//     float duration = 4;   // the member initialiser is the field's default
//     static void Describe(engine::TypeBuilder<Splash>& t) {
//       using Self = Splash;
//       t.Field(RG_FIELD(duration), engine::kPositive).Operation("LoadScene", &Splash::LoadScene);
//     }
//   };
//
// A field with a range is checked once, when scene data sets it: a value outside
// the range is logged and the field keeps its default, so the component never
// has to check it again.
//   RG_COMPONENT(Splash)   // in Splash.cpp: registers the type by name
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/FieldName.h"
#include "platform/engine/FieldTraits.h"
#include "platform/engine/Log.h"

namespace physics {
struct Collision;
class Collider;
}  // namespace physics

namespace engine {

class Component;

struct FieldInfo {
  std::string name;
  std::string typeName;  // for error messages: "float", "list of Object", ...
  // Reads the field from a scene value; returns an error text, or empty on success.
  std::function<std::string(Component&, const nlohmann::json&, RefResolver&)> read;
  // The field's current value as scene data (references as their object path).
  std::function<nlohmann::json(const Component&)> write;
};

struct OperationInfo {
  std::string name;
  // Calls the operation; `argument` is null for operations without one.
  std::function<void(Component&, const nlohmann::json& argument)> call;
};

struct ComponentType {
  std::string name;
  std::function<std::unique_ptr<Component>()> create;  // null for abstract types
  std::vector<FieldInfo> fields;
  std::vector<OperationInfo> operations;
  const ComponentType* base = nullptr;
  // The physics hooks the type overrides (kCollisionHooks, kTriggerHooks,
  // kJointBreakHook): the physics world sends an event only to components whose
  // type handles it, since the base hooks do nothing. A descriptor made by hand
  // handles them all.
  static constexpr unsigned kCollisionHooks = 1, kTriggerHooks = 2, kJointBreakHook = 4;
  unsigned physicsHooks = kCollisionHooks | kTriggerHooks | kJointBreakHook;

  const FieldInfo* FindField(std::string_view n) const;
  const OperationInfo* FindOperation(std::string_view n) const;
};

template <class T>
const ComponentType& TypeOf();

// The values a numeric field accepts from scene data: from `low` to `high`,
// both included; `words` says so in a log line ("a positive number").
struct FieldRange {
  double low;
  double high;
  const char* words;
  bool Holds(double v) const { return v >= low && v <= high; }  // false for NaN
};
// Above zero and finite.
inline constexpr FieldRange kPositive{std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max(),
                                      "a positive number"};

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(ComponentType& t) : t_(t) {}
  template <class M>
  TypeBuilder& Field(std::string name, M T::*member) {
    using Tr = FieldTraits<M>;
    t_.fields.push_back(
        FieldInfo{name, Tr::Name(),
                  [member](Component& c, const nlohmann::json& v, RefResolver& r) {
                    return Tr::Read(v, static_cast<T&>(c).*member, r);
                  },
                  [member](const Component& c) { return Tr::Write(static_cast<const T&>(c).*member); }});
    return *this;
  }
  // A numeric field whose value from scene data must lie in `range`; outside it
  // the field keeps the value it had (its default) and one error is logged.
  template <class M>
  requires std::is_arithmetic_v<M> TypeBuilder& Field(std::string name, M T::*member, FieldRange range) {
    using Tr = FieldTraits<M>;
    const ComponentType* type = &t_;
    t_.fields.push_back(
        FieldInfo{name, Tr::Name(),
                  [member, range, type, name](Component& c, const nlohmann::json& v, RefResolver& r) {
                    M& field = static_cast<T&>(c).*member;
                    M value = field;
                    if (std::string e = Tr::Read(v, value, r); !e.empty()) return e;
                    if (range.Holds(double(value))) field = value;
                    else
                      Log::Error(type->name + ": " + name + " " + std::to_string(value) + " is not " + range.words +
                                 "; " + std::to_string(field) + " used");
                    return std::string();
                  },
                  [member](const Component& c) { return Tr::Write(static_cast<const T&>(c).*member); }});
    return *this;
  }
  TypeBuilder& Operation(std::string name, void (T::*op)()) {
    t_.operations.push_back(
        {std::move(name), [op](Component& c, const nlohmann::json&) { (static_cast<T&>(c).*op)(); }});
    return *this;
  }
  template <class A>
  TypeBuilder& Operation(std::string name, void (T::*op)(A)) {
    using Arg = std::remove_cvref_t<A>;
    t_.operations.push_back({std::move(name), [op](Component& c, const nlohmann::json& v) {
                               Arg a{};
                               NullResolver nr;
                               if (!v.is_null()) (void)FieldTraits<Arg>::Read(v, a, nr);
                               (static_cast<T&>(c).*op)(a);
                             }});
    return *this;
  }
  // Takes over the fields and operations of a described base component.
  template <class B>
  requires std::is_base_of_v<B, T> TypeBuilder& Base() {
    const ComponentType& b = TypeOf<B>();
    t_.fields.insert(t_.fields.end(), b.fields.begin(), b.fields.end());
    t_.operations.insert(t_.operations.end(), b.operations.begin(), b.operations.end());
    t_.base = &b;
    return *this;
  }
  ComponentType& type() { return t_; }

 private:
  ComponentType& t_;
};

// Every registered type by name.
class TypeRegistry {
 public:
  static TypeRegistry& Get();
  void Add(const ComponentType* type);
  const ComponentType* Find(std::string_view name) const;
  std::vector<const ComponentType*> All() const;

 private:
  std::map<std::string, const ComponentType*, std::less<>> types_;
};

std::string ShortTypeName(const char* mangled);

// The physics hooks T overrides. `&T::hook` names the class that declares the
// hook last, so it is a member of Component unless T or a class between them
// overrides it; a name that does not resolve to one member (overloads) counts
// as overridden.
template <class T>
constexpr unsigned PhysicsHooksOf() {
  using Contact = void (Component::*)(const physics::Collision&);
  using Trigger = void (Component::*)(physics::Collider&);
  using Break = void (Component::*)(float);
  constexpr bool baseContact = requires {
    requires std::is_same_v<decltype(&T::OnCollisionEnter), Contact> &&
        std::is_same_v<decltype(&T::OnCollisionExit), Contact>;
  };
  constexpr bool baseTrigger = requires {
    requires std::is_same_v<decltype(&T::OnTriggerEnter), Trigger> &&
        std::is_same_v<decltype(&T::OnTriggerExit), Trigger>;
  };
  constexpr bool baseBreak = requires { requires std::is_same_v<decltype(&T::OnJointBreak), Break>; };
  return (baseContact ? 0 : ComponentType::kCollisionHooks) | (baseTrigger ? 0 : ComponentType::kTriggerHooks) |
         (baseBreak ? 0 : ComponentType::kJointBreakHook);
}

// The descriptor of T, built on first use from T::Describe (when T has one).
template <class T>
const ComponentType& TypeOf() {
  static const ComponentType type = [] {
    ComponentType t;
    t.name = ShortTypeName(typeid(T).name());
    t.physicsHooks = PhysicsHooksOf<T>();
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
      t.create = [] { return std::unique_ptr<Component>(new T()); };
    if constexpr (requires(TypeBuilder<T> & b) { T::Describe(b); }) {
      TypeBuilder<T> b(t);
      T::Describe(b);
    }
    return t;
  }();
  return type;
}

template <class T>
struct Registrar {
  explicit Registrar(const char* name) {
    auto& t = const_cast<ComponentType&>(TypeOf<T>());
    t.name = name;
    TypeRegistry::Get().Add(&t);
  }
};

}  // namespace engine

#define RG_COMPONENT_CAT2(a, b) a##b
#define RG_COMPONENT_CAT(a, b) RG_COMPONENT_CAT2(a, b)
// Registers a component type under its class name, for scene data and operations by name.
#define RG_COMPONENT(T) static const ::engine::Registrar<T> RG_COMPONENT_CAT(rgRegistrar_, __LINE__)(#T);
