#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

// How deep arrays and objects may nest for ReadJson; deeper text is left to
// the library's parser (ReadJson recurses once a level).
constexpr int kJsonReaderMaxDepth = 256;

// Reads JSON text into `doc` in one pass over its bytes, building exactly the
// document the library's own parser builds from it (in strict mode, comments
// ignored): the same kinds of number (signed, unsigned or floating, as the
// library picks them), the same bits of every double, the same string bytes
// after escapes, keys in the same order and the last of two equal keys kept.
//
// False when the text holds anything this reader leaves to the library's
// parser: any error, a comment, a byte order mark, a byte outside ASCII
// outside a string, malformed UTF-8 inside one, a number beyond a double's
// range, or nesting deeper than kJsonReaderMaxDepth. `doc` is then
// unspecified, and the caller parses the text again with the library, which
// gives its own result or error message.
bool ReadJson(std::string_view text, nlohmann::json& doc);

}  // namespace engine
