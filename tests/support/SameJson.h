#pragma once
// A strict comparison of two JSON documents: the same kind of value at every
// place (a signed integer is not an unsigned one, nor a double), the same bits
// of every double (-0.0 differs from 0.0), the same string bytes, the same keys
// in the same order. The library's own == would take 1, 1u and 1.0 as equal.
#include <bit>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace testing_support {

// Empty when `a` and `b` are the same document, else where they first differ.
inline std::string JsonDifference(const nlohmann::json& a, const nlohmann::json& b, const std::string& at = "") {
  using json = nlohmann::json;
  const std::string where = at.empty() ? std::string("the document") : at;
  if (a.type() != b.type())
    return where + ": " + std::string(a.type_name()) + " against " + b.type_name() + " (" + a.dump() + " / " +
           b.dump() + ")";
  switch (a.type()) {
    case json::value_t::object: {
      if (a.size() != b.size())
        return where + ": " + std::to_string(a.size()) + " against " + std::to_string(b.size()) + " keys";
      auto i = a.begin();
      auto j = b.begin();
      for (; i != a.end(); ++i, ++j) {
        if (i.key() != j.key()) return where + ": key \"" + i.key() + "\" against \"" + j.key() + "\"";
        std::string d = JsonDifference(i.value(), j.value(), at + "/" + i.key());
        if (!d.empty()) return d;
      }
      return {};
    }
    case json::value_t::array: {
      if (a.size() != b.size())
        return where + ": " + std::to_string(a.size()) + " against " + std::to_string(b.size()) + " elements";
      for (std::size_t k = 0; k < a.size(); ++k) {
        std::string d = JsonDifference(a[k], b[k], at + "/" + std::to_string(k));
        if (!d.empty()) return d;
      }
      return {};
    }
    case json::value_t::number_float: {
      const auto x = std::bit_cast<std::uint64_t>(a.get<double>());
      const auto y = std::bit_cast<std::uint64_t>(b.get<double>());
      if (x != y) return where + ": double bits " + std::to_string(x) + " against " + std::to_string(y);
      return {};
    }
    default: return a == b ? std::string() : where + ": " + a.dump() + " against " + b.dump();
  }
}

}  // namespace testing_support
