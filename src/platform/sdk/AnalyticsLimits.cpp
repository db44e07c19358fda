/*
 * Checks an analytics event against naming and size limits and words each broken rule for a
 * warning. Check only reports: it changes neither the name nor the parameters, and it collects
 * every broken rule instead of stopping at the first.
 */
#include "platform/sdk/AnalyticsLimits.h"

namespace sdk {
namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Walks nested objects and arrays and stops at the first text over the limit; 100 bytes pass, 101
// do not. Numbers, booleans and null never count as too long.
bool TextTooLong(const nlohmann::json& v) {
  if (v.is_string()) return v.get_ref<const std::string&>().size() > AnalyticsLimits::kMaxParameterText;
  if (v.is_object() || v.is_array())
    for (const auto& child : v)
      if (TextTooLong(child)) return true;
  return false;
}

}  // namespace

std::vector<AnalyticsRule> AnalyticsLimits::Check(std::string_view name, const nlohmann::json& params) {
  std::vector<AnalyticsRule> broken;
  // The empty test comes first because front() on an empty view is undefined.
  bool charactersOk = !name.empty() && IsLetter(name.front());
  for (char c : name)
    if (!IsLetter(c) && !IsDigit(c) && c != '_') charactersOk = false;
  if (!charactersOk) broken.push_back(AnalyticsRule::NameCharacters);
  if (name.size() > kMaxNameLength) broken.push_back(AnalyticsRule::NameLength);
  // Counts top-level entries only; nested ones matter just for text length.
  if (params.is_object() && params.size() > kMaxParameters) broken.push_back(AnalyticsRule::ParameterCount);
  if (TextTooLong(params)) broken.push_back(AnalyticsRule::ParameterTextLength);
  return broken;
}

std::string AnalyticsLimits::Describe(AnalyticsRule rule) {
  switch (rule) {
    case AnalyticsRule::NameCharacters:
      return "an event name is made of letters, digits and underscores and starts with a letter";
    case AnalyticsRule::NameLength:
      return "an event name has at most " + std::to_string(kMaxNameLength) + " characters";
    case AnalyticsRule::ParameterCount: return "an event has at most " + std::to_string(kMaxParameters) + " parameters";
    case AnalyticsRule::ParameterTextLength:
      return "a parameter text has at most " + std::to_string(kMaxParameterText) + " characters";
  }
  // Reached only by a value outside the enumerators.
  return "unknown rule";
}

}  // namespace sdk
