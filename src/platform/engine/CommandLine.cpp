/*
 * Sorts program arguments into named flags and positional words during construction, then answers
 * typed lookups on the result. Lookups take the flag's name without its dashes. Values stay text
 * until a number is asked for, so a malformed one shows only as the caller's fallback.
 */
#include "platform/engine/CommandLine.h"

#include <algorithm>
#include <cstdlib>

namespace engine {

CommandLine::CommandLine(int argc, char** argv) {
  // Skips argv[0], the program's name; with argc 0 the range is simply empty.
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  Parse(args);
}

// "--name=value", "--name value" (when the next word is not a flag), "--flag",
// and "-h" for "--help".
void CommandLine::Parse(const std::vector<std::string>& args) {
  auto set = [this](std::string name, std::string value) {
    if (values_.count(name) && std::find(repeated_.begin(), repeated_.end(), "--" + name) == repeated_.end())
      repeated_.push_back("--" + name);
    values_[std::move(name)] = std::move(value);
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-h") {
      set("help", "");
      continue;
    }
    // Apart from "-h", only two dashes mark a flag, so "-5" is positional on its own and the value
    // in "--x -5".
    if (a.rfind("--", 0) != 0) {
      positional_.push_back(a);
      continue;
    }
    auto eq = a.find('=');
    // Splits at the first '=': "--fps=60" has it at 5, so the name is the 3 characters from 2.
    if (eq != std::string::npos) {
      set(a.substr(2, eq - 2), a.substr(eq + 1));
    } else if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0 && args[i + 1] != "-h") {
      set(a.substr(2), args[i + 1]);
      // Steps over the value just taken, or it would also be listed as positional.
      ++i;
    } else {
      set(a.substr(2), "");
    }
  }
}

bool CommandLine::Has(std::string_view flag) const { return values_.count(flag) > 0; }

std::string CommandLine::Get(std::string_view flag, std::string_view fallback) const {
  auto it = values_.find(flag);
  return it == values_.end() ? std::string(fallback) : it->second;
}

int CommandLine::GetInt(std::string_view flag, int fallback) const {
  auto it = values_.find(flag);
  if (it == values_.end() || it->second.empty()) return fallback;
  char* end = nullptr;
  long v = std::strtol(it->second.c_str(), &end, 10);
  // The number must reach the end of the text: "12x" stops at 'x' and gives the fallback.
  return end && *end == 0 ? int(v) : fallback;
}

float CommandLine::GetFloat(std::string_view flag, float fallback) const {
  auto it = values_.find(flag);
  if (it == values_.end() || it->second.empty()) return fallback;
  char* end = nullptr;
  float v = std::strtof(it->second.c_str(), &end);
  return end && *end == 0 ? v : fallback;
}

std::vector<std::string> CommandLine::Unknown(const std::vector<std::string>& known) const {
  std::vector<std::string> out;
  for (auto& [k, v] : values_)
    if (std::find(known.begin(), known.end(), k) == known.end()) out.push_back("--" + k);
  return out;
}

}  // namespace engine
