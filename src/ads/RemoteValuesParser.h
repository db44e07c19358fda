#pragma once
// The overwrite parse of a remote settings document into an existing record
// tree: keys descend into the existing records and replace leaf values; unknown
// keys are skipped with their whole value; absent keys leave their field as it was.
// A value of the wrong JSON type (or a null) leaves its field unchanged and is
// reported; text that is not one JSON object leaves the whole tree unchanged.
// Numbers are read into 32-bit floats the way a float is read from text.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/RemoteValuesLoad.h"
#include "platform/engine/FieldTraits.h"

// Outcome of one overwrite parse.
struct RemoteValuesParseResult {
  bool ok = false;                    // the text was one JSON object and was applied
  std::string error;                  // why the whole text was refused (empty when ok)
  int rejected = 0;                   // values that left their field unchanged (wrong type, null)
  std::vector<std::string> problems;  // the first kMaxProblems rejections, "path: reason"
  // One line for the log: the rejections, or empty when there were none.
  std::string Summary() const;
};

class RemoteValuesParser {
 public:
  // The built-in document: 4431 characters, keys in declared order, no spaces.
  static const std::string_view kBuiltInDocument;
  static constexpr std::size_t kMaxProblems = 8;

  // Overwrite-parses `text` into `tree` (through a scratch copy, so invalid text changes nothing).
  [[nodiscard]] static RemoteValuesParseResult Parse(std::string_view text, RemoteValuesLoad& tree);
  // Every field of the tree as a document of the same shape (an infinity as 1e39 of its sign), which reads back to the same tree.
  static nlohmann::json ToJson(const RemoteValuesLoad& tree);
};

namespace engine {
// Scene data sets the record tree with a document of the same shape, by the same overwrite parse.
template <>
struct FieldTraits<RemoteValuesLoad> {
  static const char* Name() { return "remote settings document"; }
  static std::string Read(const nlohmann::json& v, RemoteValuesLoad& out, RefResolver&) {
    if (!v.is_object()) return TypeError("object", v);
    RemoteValuesParseResult r = RemoteValuesParser::Parse(v.dump(), out);
    return r.ok ? r.Summary() : r.error;
  }
  static nlohmann::json Write(const RemoteValuesLoad& t) { return RemoteValuesParser::ToJson(t); }
};
}  // namespace engine
