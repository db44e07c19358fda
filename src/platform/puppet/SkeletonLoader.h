#pragma once
// Reads and checks skeleton descriptions. Every humanoid bone must be present,
// masses must be positive and within a 1:10 ratio, parents and non-colliding
// pairs must name known bones; an error names the file and the bone.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/puppet/SkeletonDescription.h"

namespace puppet {

struct SkeletonLoadResult {
  bool ok = false;
  std::string error;  // "<file>: bone \"<name>\": <what>" when !ok
  SkeletonDescription skeleton;
};

class SkeletonLoader {
 public:
  // The bones every puppet skeleton must have, parents first.
  static const std::vector<std::string>& RequiredBones();
  // Largest allowed ratio between the heaviest and the lightest bone.
  static constexpr float kMaxMassRatio = 10;

  // Loads a skeleton by name (skeletons/<name>.json under the assets folder) or
  // by file path (under the assets folder, or absolute), once per run.
  [[nodiscard]] static SkeletonLoadResult Load(std::string_view nameOrPath);
  // Checks and converts a parsed description; `source` names it in errors.
  [[nodiscard]] static SkeletonLoadResult Parse(const nlohmann::json& doc, const std::string& source);
  // The file a skeleton name or path stands for (empty for a path leaving the assets folder).
  static std::string PathFor(std::string_view nameOrPath);
};

}  // namespace puppet
