/*
 * Finds component types, and the fields and operations within them, by name.
 */
#include "platform/engine/ComponentType.h"

#include <cxxabi.h>

#include <cstdlib>

#include "platform/engine/Log.h"

namespace engine {

// The first match wins, so a field declared before Base() hides a base field of the same name.
const FieldInfo* ComponentType::FindField(std::string_view n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const OperationInfo* ComponentType::FindOperation(std::string_view n) const {
  for (auto& o : operations)
    if (o.name == n) return &o;
  return nullptr;
}

TypeRegistry& TypeRegistry::Get() {
  // Made on first call, so registrars in different source files can add types during static
  // initialisation in whatever order they run.
  static TypeRegistry r;
  return r;
}

void TypeRegistry::Add(const ComponentType* type) {
  // The first descriptor under a name stays; adding that same one again is silent.
  auto [it, added] = types_.emplace(type->name, type);
  if (!added && it->second != type) Log::Error("component type \"" + type->name + "\" is registered twice");
}

const ComponentType* TypeRegistry::Find(std::string_view name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : it->second;
}

std::vector<const ComponentType*> TypeRegistry::All() const {
  std::vector<const ComponentType*> out;
  for (auto& [n, t] : types_) out.push_back(t);
  return out;
}

std::string ShortTypeName(const char* mangled) {
  int status = 0;
  char* d = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string s = status == 0 && d ? d : mangled;
  // The demangler allocates with malloc, and free accepts the null left by a failure.
  std::free(d);
  auto colon = s.rfind("::");
  return colon == std::string::npos ? s : s.substr(colon + 2);
}

}  // namespace engine
