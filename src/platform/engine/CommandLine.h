#pragma once
// Command-line flags of the programs: "--name value", "--name=value", bare
// "--flag", and "-h" as "--help". A flag given twice keeps its last value and is
// listed in repeated(), so a program can refuse it.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class CommandLine {
 public:
  CommandLine() = default;
  CommandLine(int argc, char** argv);
  explicit CommandLine(const std::vector<std::string>& args) { Parse(args); }
  bool Has(std::string_view flag) const;
  std::string Get(std::string_view flag, std::string_view fallback = {}) const;
  int GetInt(std::string_view flag, int fallback) const;
  float GetFloat(std::string_view flag, float fallback) const;
  // Arguments that are neither flags nor flag values, in order.
  const std::vector<std::string>& positional() const { return positional_; }
  // The flags given that are not in `known`, for a clear error.
  std::vector<std::string> Unknown(const std::vector<std::string>& known) const;
  // The flags given more than once ("--name"), in the order first repeated.
  const std::vector<std::string>& repeated() const { return repeated_; }

 private:
  void Parse(const std::vector<std::string>& args);
  std::map<std::string, std::string, std::less<>> values_;
  std::vector<std::string> positional_;
  std::vector<std::string> repeated_;
};

}  // namespace engine
