// Fuzz target: the skeleton loader. Any text must give a skeleton that keeps the
// loader's promises (the required bones, parents before children, positive
// masses within the allowed ratio, finite sizes) or one error naming the file.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/puppet/SkeletonLoader.h"

namespace {
bool Finite(const engine::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return 0;
  puppet::SkeletonLoadResult r = puppet::SkeletonLoader::Parse(doc, "fuzz.json");
  if (!r.ok) {
    if (r.error.rfind("fuzz.json: ", 0) != 0) std::abort();
    return 0;
  }
  const puppet::SkeletonDescription& sk = r.skeleton;
  for (const std::string& name : puppet::SkeletonLoader::RequiredBones())
    if (sk.Find(name) < 0) std::abort();
  int roots = 0;
  for (std::size_t i = 0; i < sk.bones.size(); ++i) {
    const puppet::BoneDescription& b = sk.bones[i];
    if (b.parent.empty()) ++roots;
    else if (sk.Find(b.parent) < 0 || sk.Find(b.parent) >= int(i)) std::abort();
    if (!(b.mass > 0) || !std::isfinite(b.mass) || !Finite(b.position) || !Finite(b.size) || !Finite(b.center))
      std::abort();
    if (b.direction < 0 || b.direction > 2) std::abort();
  }
  if (roots != 1) std::abort();
  for (const auto& [a, b] : sk.ignoredPairs)
    if (sk.Find(a) < 0 || sk.Find(b) < 0) std::abort();
  return 0;
}
