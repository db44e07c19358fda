#pragma once

#include <string>
#include <string_view>

namespace engine {

// What `ScanTopLevelText` found.
enum class JsonScanResult {
  Found,   // the text is a JSON object, and its last member `key` holds text
  Absent,  // the text is a JSON object without a member `key` holding text
  Unsure,  // not read: the text is not a JSON object, or not in the plain form this reader covers
};

// Reads one top-level member of a JSON object without building the document:
// a check of the whole text and a copy of one string, with no allocation for
// the rest. The plain form it covers is JSON as written by tools and people:
// ASCII only, no comments and no \u escapes. Whatever it answers with Found or
// Absent, the full parser would read the same way (a later duplicate key
// replaces an earlier one); anything else is Unsure, and the caller parses.
JsonScanResult ScanTopLevelText(std::string_view text, std::string_view key, std::string& value);

}  // namespace engine
