#pragma once
// How each field type is read from and written to scene data (JSON).
//
// Scalars are JSON numbers, booleans and strings; Vec2/Vec3 are arrays of
// numbers, Quat is an array of Euler degrees [x, y, z] (or four numbers x, y, z, w),
// Color is [r, g, b] or [r, g, b, a]; lists are arrays. References to objects
// and components are resolved by the scene loader through a RefResolver; a
// reference value is an object path text, or {"ref": path, "component": TypeName}.
// Every Read returns an error text naming what was expected, or empty.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/Handle.h"
#include "platform/engine/Math.h"

namespace engine {

class Object;
class Component;

// Turns a reference value of scene data into a live object or component.
class RefResolver {
 public:
  virtual ~RefResolver() = default;
  // Returns the object a reference names, or null with `error` set. A JSON null
  // is an empty reference (no error).
  virtual Object* ResolveObject(const nlohmann::json& value, std::string& error) = 0;
  // The object path written for a reference (for saving scenes and messages).
  virtual std::string PathOf(const Object* object) {
    (void)object;
    return {};
  }
};

class NullResolver : public RefResolver {
 public:
  Object* ResolveObject(const nlohmann::json&, std::string& error) override {
    error = "references cannot be resolved here";
    return nullptr;
  }
};

// Finds a component on an object by type name (implemented in Object.cpp).
Component* FindComponentByTypeName(Object* object, const std::string& typeName);
// The first live component of an object that passes `test` (implemented in Object.cpp).
Component* FindComponentWhere(Object* object, bool (*test)(const Component*));

template <class T, class Enable = void>
struct FieldTraits;

inline std::string TypeError(const char* expected, const nlohmann::json& v) {
  return std::string("expected ") + expected + ", got " + v.type_name();
}

namespace detail {
// Reads a JSON number into the integer type T. Empty when it is a whole number
// within T's range; otherwise what is wrong, starting "expected <expected>".
template <class T>
std::string ReadWhole(const nlohmann::json& v, T& out, const char* expected) {
  using Limits = std::numeric_limits<T>;
  if (v.is_number_unsigned()) {
    const std::uint64_t u = v.get<std::uint64_t>();
    if (u <= std::uint64_t(Limits::max())) {
      out = T(u);
      return {};
    }
  } else if (v.is_number_integer()) {
    const std::int64_t i = v.get<std::int64_t>();
    if (i >= 0 ? std::uint64_t(i) <= std::uint64_t(Limits::max())
               : Limits::is_signed && i >= std::int64_t(Limits::min())) {
      out = T(i);
      return {};
    }
  } else if (v.is_number_float()) {
    const double d = v.get<double>();
    if (d != std::trunc(d)) return std::string("expected ") + expected + ", got " + v.dump();
    // Limits::max() + 1 is a power of two, exact as a double; min() is exact too.
    if (d >= double(Limits::min()) && d < std::ldexp(1.0, Limits::digits)) {
      out = T(d);
      return {};
    }
  } else {
    return TypeError(expected, v);
  }
  return std::string("expected ") + expected + " from " + std::to_string(Limits::min()) + " to " +
         std::to_string(Limits::max()) + ", got " + v.dump();
}
}  // namespace detail

template <>
struct FieldTraits<bool> {
  static const char* Name() { return "bool"; }
  static std::string Read(const nlohmann::json& v, bool& out, RefResolver&) {
    if (v.is_boolean()) {
      out = v.get<bool>();
      return {};
    }
    int i = -1;
    if (v.is_number_integer() && detail::ReadWhole(v, i, "bool").empty() && (i == 0 || i == 1)) {
      out = i == 1;
      return {};
    }
    return TypeError("bool", v);
  }
  static nlohmann::json Write(bool b) { return b; }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static const char* Name() { return "int"; }
  static std::string Read(const nlohmann::json& v, T& out, RefResolver&) { return detail::ReadWhole(v, out, "int"); }
  static nlohmann::json Write(T i) { return i; }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static const char* Name() { return "float"; }
  static std::string Read(const nlohmann::json& v, T& out, RefResolver&) {
    if (v.is_number()) {
      out = v.get<T>();
      return {};
    }
    if (v.is_string() && (v == "Infinity" || v == "inf")) {
      out = std::numeric_limits<T>::infinity();
      return {};
    }
    return TypeError("float", v);
  }
  static nlohmann::json Write(T f) {
    if (std::isinf(f)) return "Infinity";
    return f;
  }
};

// Enumerations are stored as their integer value.
template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_enum_v<T>>> {
  static const char* Name() { return "enum (int)"; }
  static std::string Read(const nlohmann::json& v, T& out, RefResolver&) {
    if (!v.is_number_integer()) return TypeError("enum number", v);
    std::underlying_type_t<T> n{};
    std::string e = detail::ReadWhole(v, n, "enum number");
    if (e.empty()) out = T(n);
    return e;
  }
  static nlohmann::json Write(T e) { return int(e); }
};

template <>
struct FieldTraits<std::string> {
  static const char* Name() { return "text"; }
  static std::string Read(const nlohmann::json& v, std::string& out, RefResolver&) {
    if (!v.is_string()) return TypeError("text", v);
    out = v.get<std::string>();
    return {};
  }
  static nlohmann::json Write(const std::string& s) { return s; }
};

namespace detail {
inline std::string ReadFloats(const nlohmann::json& v, float* out, std::size_t minN, std::size_t maxN,
                              const char* what) {
  if (!v.is_array() || v.size() < minN || v.size() > maxN) return TypeError(what, v);
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is_number())
      return std::string("expected ") + what + ", element " + std::to_string(i) + " is not a number";
    out[i] = v[i].get<float>();
  }
  return {};
}
}  // namespace detail

template <>
struct FieldTraits<Vec2> {
  static const char* Name() { return "Vec2 [x, y]"; }
  static std::string Read(const nlohmann::json& v, Vec2& out, RefResolver&) {
    float f[2];
    auto e = detail::ReadFloats(v, f, 2, 2, Name());
    if (e.empty()) out = {f[0], f[1]};
    return e;
  }
  static nlohmann::json Write(Vec2 v) { return {v.x, v.y}; }
};

template <>
struct FieldTraits<Vec3> {
  static const char* Name() { return "Vec3 [x, y, z]"; }
  static std::string Read(const nlohmann::json& v, Vec3& out, RefResolver&) {
    float f[3];
    auto e = detail::ReadFloats(v, f, 3, 3, Name());
    if (e.empty()) out = {f[0], f[1], f[2]};
    return e;
  }
  static nlohmann::json Write(Vec3 v) { return {v.x, v.y, v.z}; }
};

template <>
struct FieldTraits<Quat> {
  static const char* Name() { return "rotation [x, y, z] degrees"; }
  static std::string Read(const nlohmann::json& v, Quat& out, RefResolver&) {
    float f[4];
    auto e = detail::ReadFloats(v, f, 3, 4, Name());
    if (!e.empty()) return e;
    out = v.size() == 3 ? Quat::Euler(f[0], f[1], f[2]) : Quat{f[0], f[1], f[2], f[3]}.Normalized();
    return {};
  }
  static nlohmann::json Write(Quat q) {
    Vec3 e = q.EulerAngles();
    return {e.x, e.y, e.z};
  }
};

template <>
struct FieldTraits<Color> {
  static const char* Name() { return "colour [r, g, b(, a)]"; }
  static std::string Read(const nlohmann::json& v, Color& out, RefResolver&) {
    float f[4] = {1, 1, 1, 1};
    auto e = detail::ReadFloats(v, f, 3, 4, Name());
    if (e.empty()) out = {f[0], f[1], f[2], f[3]};
    return e;
  }
  static nlohmann::json Write(Color c) { return {c.r, c.g, c.b, c.a}; }
};

template <class T>
struct FieldTraits<std::vector<T>> {
  static std::string Name() { return std::string("list of ") + FieldTraits<T>::Name(); }
  static std::string Read(const nlohmann::json& v, std::vector<T>& out, RefResolver& r) {
    if (!v.is_array()) return TypeError("list", v);
    std::vector<T> tmp(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
      T item{};
      auto e = FieldTraits<T>::Read(v[i], item, r);
      if (!e.empty()) return "element " + std::to_string(i) + ": " + e;
      tmp[i] = std::move(item);
    }
    out = std::move(tmp);
    return {};
  }
  static nlohmann::json Write(const std::vector<T>& list) {
    nlohmann::json a = nlohmann::json::array();
    for (auto& i : list) a.push_back(FieldTraits<T>::Write(i));
    return a;
  }
};

// Reference to an object, or to a component found on the referenced object.
template <class T>
struct FieldTraits<Ref<T>> {
  static const char* Name() { return std::is_same_v<T, Object> ? "object reference" : "component reference"; }
  static std::string Read(const nlohmann::json& v, Ref<T>& out, RefResolver& r) {
    if (v.is_null()) {
      out.Reset();
      return {};
    }
    std::string err;
    Object* o = r.ResolveObject(v, err);
    if (!o) return err.empty() ? "reference not found" : err;
    if constexpr (std::is_same_v<T, Object>) {
      out.Reset(o);
    } else {
      T* c = nullptr;
      if (v.is_object() && v.contains("component") && v["component"].is_string())
        c = dynamic_cast<T*>(FindComponentByTypeName(o, v["component"].get<std::string>()));
      else c = FindOn(o);
      if (!c) return "the referenced object has no component of the expected type";
      out.Reset(c);
    }
    return {};
  }
  static nlohmann::json Write(const Ref<T>&) { return nullptr; }

 private:
  static T* FindOn(Object* o) {
    Component* c = FindComponentWhere(o, [](const Component* x) { return dynamic_cast<const T*>(x) != nullptr; });
    return c ? dynamic_cast<T*>(c) : nullptr;
  }
};

}  // namespace engine
