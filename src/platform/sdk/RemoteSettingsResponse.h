#pragma once
// The check every remote settings response and cached copy passes before it is
// used: bounded size and nesting, valid JSON, one object. The result maps each
// remote key to its JSON text (string values as they stand, others re-written).
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace sdk {

// Why a response or a cached copy was refused (one list, so tests can assert which).
enum class SettingsError { None, TooLarge, TooDeep, NotJson, NotAnObject };

const char* SettingsErrorName(SettingsError e);

class RemoteSettingsResponse {
 public:
  // The remote keys of `text`, or nullopt with `error` set.
  static std::optional<std::map<std::string, std::string>> Parse(std::string_view text, std::size_t maxBytes,
                                                                 int maxDepth, SettingsError& error);
  // Deepest nesting of objects and arrays (strings skipped), counting stops past `limit`.
  static int NestingDepth(std::string_view text, int limit);
};

}  // namespace sdk
