#pragma once
// Scene data for a plain settings record: a JSON object whose keys are the
// record's field names (absent keys keep the record's values, unknown keys are
// an error). The record lists its fields once, as its key and its member:
//
//   struct Limits {
//     float min = 0, max = 0;   // the member initialisers are the defaults
//     template <class V>
//     static void Fields(V& v) {
//       using Self = Limits;
//       v(RG_FIELD(min));
//       v(RG_FIELD(max));
//     }
//   };
//   template <> struct engine::FieldTraits<Limits> : engine::RecordFieldTraits<Limits> {};
//
// A numeric field may carry a range, checked once at load: `v(RG_FIELD(max),
// engine::kPositive)`. A value outside it refuses the record, naming the key.
// Visitors of records without ranges may take two arguments only.
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/ComponentType.h"
#include "platform/engine/FieldName.h"
#include "platform/engine/FieldTraits.h"

namespace engine {

template <class S>
struct RecordFieldTraits {
  static const char* Name() { return "settings object"; }
  // The record's keys, in the order it lists them.
  static std::vector<std::string> Keys() {
    std::vector<std::string> keys;
    auto one = [&](std::string_view key, auto, auto...) { keys.emplace_back(key); };
    S::Fields(one);
    return keys;
  }
  static std::string Read(const nlohmann::json& v, S& out, RefResolver& r) {
    if (!v.is_object()) return TypeError("object", v);
    S tmp = out;
    std::string error;
    for (auto it = v.begin(); it != v.end() && error.empty(); ++it) {
      bool known = false;
      auto one = [&](std::string_view key, auto member, auto... range) {
        if (known || key != it.key()) return;
        known = true;
        using M = std::remove_cvref_t<decltype(tmp.*member)>;
        if (std::string e = FieldTraits<M>::Read(it.value(), tmp.*member, r); !e.empty()) error = it.key() + ": " + e;
        else if (!(range.Holds(double(tmp.*member)) && ...))
          ((error = it.key() + ": " + it.value().dump() + " is not " + range.words), ...);
      };
      S::Fields(one);
      if (!known) error = "unknown key \"" + it.key() + "\"";
    }
    if (error.empty()) out = tmp;
    return error;
  }
  static nlohmann::json Write(const S& s) {
    nlohmann::json j = nlohmann::json::object();
    auto one = [&](std::string_view key, auto member, auto...) {
      using M = std::remove_cvref_t<decltype(s.*member)>;
      j[std::string(key)] = FieldTraits<M>::Write(s.*member);
    };
    S::Fields(one);
    return j;
  }
};

}  // namespace engine
