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

// Watches one overwrite parse, key by key, with the line of each key in the text
// (lines count from 1). The settings linter reads the parse through this, so what
// it reports is what the game's parse did.
class RemoteValuesParseObserver {
 public:
  virtual ~RemoteValuesParseObserver() = default;
  // The parse starts over from the beginning of the text (after a number beyond the
  // range of a double was rewritten): forget what was reported so far.
  virtual void Restart() {}
  // `key` inside the record at `recordPath` ("" for the root) matches no field; it
  // was skipped with its whole value.
  virtual void Skipped(const std::string& recordPath, const std::string& key, int line) {
    (void)recordPath, (void)key, (void)line;
  }
  // The field at `path` took the value of its key.
  virtual void Written(const std::string& path, int line) { (void)path, (void)line; }
  // The value at `path` left its field unchanged (`null`: the value was a JSON null).
  virtual void Rejected(const std::string& path, const std::string& why, bool null, int line) {
    (void)path, (void)why, (void)null, (void)line;
  }
  // The whole text was refused at `line`.
  virtual void Refused(const std::string& why, int line) { (void)why, (void)line; }
};

// One field of the record tree, as the parse knows it.
struct RemoteFieldInfo {
  std::string path;        // "Banner.GamePlay_Banner.AdStatus"
  std::string recordPath;  // the record that holds it ("" for the root)
  std::string name;        // the field's key
  std::string kind;        // "boolean", "number", "string" or "object"
};

class RemoteValuesParser {
 public:
  // The built-in document: 4431 characters, keys in declared order, no spaces.
  static const std::string_view kBuiltInDocument;
  static constexpr std::size_t kMaxProblems = 8;

  // Overwrite-parses `text` into `tree` (through a scratch copy, so invalid text changes nothing).
  [[nodiscard]] static RemoteValuesParseResult Parse(std::string_view text, RemoteValuesLoad& tree);
  // The same parse, reported key by key to `observer`.
  [[nodiscard]] static RemoteValuesParseResult Parse(std::string_view text, RemoteValuesLoad& tree,
                                                     RemoteValuesParseObserver& observer);
  // Every field of the tree, records before their fields, in declared order: the
  // parse's own field tables.
  static const std::vector<RemoteFieldInfo>& Fields();
  // Every field of the tree as a document of the same shape (an infinity as 1e39 of its sign), which reads back to the
  // same tree.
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
