/*
 * Turns a settings text into a flat map of strings, running the cheap checks first: size, then a
 * nesting scan without recursion, then the parse and the test for an object. The first failed
 * check sets the error and ends the work, so no partial map is returned.
 */
#include "platform/sdk/RemoteSettingsResponse.h"

#include <nlohmann/json.hpp>

namespace sdk {

const char* SettingsErrorName(SettingsError e) {
  switch (e) {
    case SettingsError::None: return "none";
    case SettingsError::TooLarge: return "response too large";
    case SettingsError::TooDeep: return "nesting too deep";
    case SettingsError::NotJson: return "not valid JSON";
    case SettingsError::NotAnObject: return "not a JSON object";
  }
  return "unknown";
}

// The text {"a":[1]} gives 2. Past the limit it returns at once with limit + 1, which is enough
// for the caller's comparison.
int RemoteSettingsResponse::NestingDepth(std::string_view text, int limit) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      // The character after a backslash is passed over, so an escaped quote doesn't end the string
      // and brackets behind it stay uncounted.
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      if (++depth > deepest) deepest = depth;
      if (deepest > limit) return deepest;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return deepest;
}

std::optional<std::map<std::string, std::string>> RemoteSettingsResponse::Parse(std::string_view text,
                                                                                std::size_t maxBytes, int maxDepth,
                                                                                SettingsError& error) {
  error = SettingsError::None;
  if (text.size() > maxBytes) {
    error = SettingsError::TooLarge;
    return std::nullopt;
  }
  // Checked before parsing, so a deeply nested text never reaches the parser.
  if (NestingDepth(text, maxDepth) > maxDepth) {
    error = SettingsError::TooDeep;
    return std::nullopt;
  }
  // The last argument turns exceptions off; bad JSON comes back as a discarded value instead.
  nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded()) {
    error = SettingsError::NotJson;
    return std::nullopt;
  }
  if (!doc.is_object()) {
    error = SettingsError::NotAnObject;
    return std::nullopt;
  }
  std::map<std::string, std::string> values;
  // Both 5 and "5" become the text 5, so the original JSON type is lost; nested objects become
  // compact JSON text.
  for (auto& [key, value] : doc.items()) values[key] = value.is_string() ? value.get<std::string>() : value.dump();
  return values;
}

}  // namespace sdk
