#pragma once
// The checks analytics services make on what they receive: an event name of
// letters, digits and underscores that starts with a letter, at most 40
// characters; at most 25 parameters; parameter texts of at most 100 characters.
// A service still records an event that breaks a rule; the rule is reported so
// that whoever wrote the event name (a vocabulary or a settings author) sees it.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace sdk {

enum class AnalyticsRule { NameCharacters, NameLength, ParameterCount, ParameterTextLength };

struct AnalyticsLimits {
  static constexpr std::size_t kMaxNameLength = 40;
  static constexpr std::size_t kMaxParameters = 25;
  static constexpr std::size_t kMaxParameterText = 100;

  // The rules an event breaks, in the order above; empty when it keeps them all.
  // `params` is a JSON object; its text values (also inside nested objects) are measured.
  static std::vector<AnalyticsRule> Check(std::string_view name, const nlohmann::json& params);
  // One line describing the rule, for the warning.
  static std::string Describe(AnalyticsRule rule);
};

}  // namespace sdk
