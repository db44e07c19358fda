// Fuzz target: the overwrite parse of a remote settings document and the check
// of a response or cached copy. Any input must leave a valid record tree:
// refused text changes nothing, and the tree's written form reads back to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include "ads/RemoteValuesParser.h"
#include "platform/sdk/RemoteSettingsResponse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  static const RemoteValuesLoad base = [] {
    RemoteValuesLoad t;
    if (!RemoteValuesParser::Parse(RemoteValuesParser::kBuiltInDocument, t).ok) std::abort();
    return t;
  }();
  static const nlohmann::json baseJson = RemoteValuesParser::ToJson(base);

  RemoteValuesLoad tree = base;
  RemoteValuesParseResult r = RemoteValuesParser::Parse(text, tree);
  nlohmann::json after = RemoteValuesParser::ToJson(tree);
  if (!r.ok && (after != baseJson || r.error.empty())) std::abort();
  if (r.rejected < int(r.problems.size()) || r.problems.size() > RemoteValuesParser::kMaxProblems) std::abort();
  RemoteValuesLoad again;
  if (!RemoteValuesParser::Parse(after.dump(), again).ok || RemoteValuesParser::ToJson(again) != after) std::abort();

  sdk::SettingsError error;
  auto values = sdk::RemoteSettingsResponse::Parse(text, 1 << 16, 32, error);
  if (values.has_value() != (error == sdk::SettingsError::None)) std::abort();
  return 0;
}
