#pragma once
// The settings linter: reads a remote settings document through the game's own
// overwrite parse (RemoteValuesParser, with its observer) and reports what the
// parse would silently skip or keep, and what the placements would make of the
// values: unknown keys (with the nearest known key, or the section a key belongs
// to), wrong types and nulls, duplicate keys, network tags that route nowhere
// useful, size and position words the networks do not know, timers and
// thresholds out of sensible ranges and unit identifiers that are empty or not
// shaped like their network's while their format is on.
//
// Each finding carries the dotted path of its key and the line of the key in the
// text. Exit codes: 0 no findings, 1 warnings only, 2 the text does not parse
// (the game would keep every value it had).
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

struct LintFinding {
  int line = 0;         // line of the key in the text (from 1)
  std::string path;     // "Banner.GamePlay_Banner.AdType"; "" for the document itself
  std::string kind;     // "unknown-key", "wrong-type", "null", "duplicate-key", "tag", "size",
                        // "position", "range", "unit-id", "not-json"
  std::string message;  // what the game does with it
  bool operator==(const LintFinding&) const = default;
};

struct LintReport {
  bool parsed = false;                // the game's parse accepted the text
  std::vector<LintFinding> findings;  // in line order
  static constexpr int kClean = 0, kWarnings = 1, kDoesNotParse = 2;
  int ExitCode() const;
  // One line per finding, "NAME:LINE: PATH: message [kind]", then a summary line.
  std::string Text(const std::string& name) const;
  // {"file", "parses", "exitCode", "findings": [{"line", "path", "kind", "message"}]}
  nlohmann::json Json(const std::string& name) const;
};

class SettingsLint {
 public:
  // Largest document read from a file or standard input.
  static constexpr std::size_t kMaxDocumentBytes = 16u << 20;
  // Timers longer than this are longer than a play session, s.
  static constexpr float kSessionSeconds = 3600;

  static LintReport Lint(std::string_view text);
  // True when `id` has the shape of a unit identifier of the network named by its
  // key's prefix ("Acorn...": a first-network identifier, "Oak...": a second-network one).
  static bool LooksLikeUnitId(bool firstNetwork, const std::string& id);
  // The program's --lint-settings FILE|- [--format text|json]: prints the report and returns the exit code.
  static int Run(const std::string& path, const std::string& format);
};
