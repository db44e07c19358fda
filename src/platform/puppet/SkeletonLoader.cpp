/*
 * Loads a puppet's skeleton from JSON and refuses one that breaks the rules the rest of the puppet
 * code can then rely on. Load asks the asset service, whose reader for this type parses the text
 * and hands it to SkeletonLoader::Parse. Parse checks the bones one by one, then the rules that
 * span several bones, and stops at the first problem. A refusal travels as an ordinary result with
 * its error text, not as an exception.
 */
#include "platform/puppet/SkeletonLoader.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>

#include "platform/engine/AssetService.h"

namespace puppet {

namespace {

namespace fs = std::filesystem;

// False for NaN as well as for both infinities.
bool Finite(const engine::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// An empty bone means the problem concerns the whole file. Otherwise the text reads like: a.json:
// bone "#2": missing "name".
SkeletonLoadResult Fail(const std::string& source, const std::string& bone, const std::string& what) {
  SkeletonLoadResult r;
  r.error = source + ": " + (bone.empty() ? std::string() : "bone \"" + bone + "\": ") + what;
  return r;
}

}  // namespace

}  // namespace puppet

// A skeleton file read and checked; the result (loaded or refused) is what the service keeps.
template <>
struct engine::AssetReader<puppet::SkeletonLoadResult> {
  // The unnamed error parameter stays untouched, because a refusal is itself a value with its own
  // message. This specialisation has to stand before SkeletonLoader::Load, which uses it.
  static std::shared_ptr<puppet::SkeletonLoadResult> Read(const std::string& file, std::string&) {
    std::ifstream in(file);
    // With exceptions off, bad text gives a discarded value instead of a throw. A file that cannot
    // be opened reads as empty and ends up here too.
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded())
      return std::make_shared<puppet::SkeletonLoadResult>(puppet::Fail(file, {}, "not valid JSON"));
    return std::make_shared<puppet::SkeletonLoadResult>(puppet::SkeletonLoader::Parse(doc, file));
  }
};

namespace puppet {

int SkeletonDescription::Find(const std::string& n) const {
  for (std::size_t i = 0; i < bones.size(); ++i)
    if (bones[i].name == n) return int(i);
  return -1;
}

const std::vector<std::string>& SkeletonLoader::RequiredBones() {
  static const std::vector<std::string> names = {"pelvis", "spine",     "chest",     "head",  "upperArmL", "lowerArmL",
                                                 "handL",  "upperArmR", "lowerArmR", "handR", "upperLegL", "lowerLegL",
                                                 "footL",  "upperLegR", "lowerLegR", "footR"};
  return names;
}

// A bare name "dummy" becomes "skeletons/dummy.json"; anything with a slash or ending in ".json"
// is taken as a path.
std::string SkeletonLoader::PathFor(std::string_view nameOrPath) {
  std::string s(nameOrPath);
  if (s.find('/') != std::string::npos || s.ends_with(".json")) return engine::Assets().Resolve(s);
  return engine::Assets().Resolve("skeletons/" + s + ".json");
}

SkeletonLoadResult SkeletonLoader::Load(std::string_view nameOrPath) {
  // Every puppet built reads its skeleton: the asset service reads each file once a run.
  std::string s(nameOrPath);
  // The same rule as in PathFor, but the service gets the path unresolved. Change both together,
  // or PathFor will name another file than the one loaded.
  if (s.find('/') == std::string::npos && !s.ends_with(".json")) s = "skeletons/" + s + ".json";
  engine::Asset<SkeletonLoadResult> a = engine::Assets().Load<SkeletonLoadResult>(s);
  // Having a value only means that the file was read: the result inside may still be a refusal, so
  // callers must look at it. They get a copy, and changing it leaves the kept one alone.
  if (a) return *a.value;
  SkeletonLoadResult failed;
  failed.error = a.error;
  return failed;
}

SkeletonLoadResult SkeletonLoader::Parse(const nlohmann::json& doc, const std::string& source) {
  if (!doc.is_object()) return Fail(source, {}, "the skeleton must be a JSON object");
  // The contains test must come first, as reading an absent key of a const JSON object is
  // undefined.
  if (!doc.contains("bones") || !doc["bones"].is_array() || doc["bones"].empty())
    return Fail(source, {}, "\"bones\" must be a non-empty list");

  SkeletonDescription sk;
  sk.source = source;
  // Without a "name" key the skeleton is called after its file: "skeletons/a.json" gives "a".
  sk.name = fs::path(source).stem().string();
  if (doc.contains("name")) {
    if (!doc["name"].is_string()) return Fail(source, {}, "\"name\" must be text");
    sk.name = doc["name"].get<std::string>();
  }
  int index = 0;
  engine::NullResolver none;
  for (const auto& b : doc["bones"]) {
    // Until its name is known, a bone is reported by its place in the list, counted from 0.
    std::string label = "#" + std::to_string(index++);
    if (!b.is_object()) return Fail(source, label, "a bone must be an object");
    if (!b.contains("name") || !b["name"].is_string() || b["name"].get<std::string>().empty())
      return Fail(source, label, "missing \"name\"");
    const std::string name = b["name"].get<std::string>();
    // The list holds just the bones before this one, so any hit is a duplicate.
    if (sk.Find(name) >= 0) return Fail(source, name, "declared twice");
    // Without this test a forgotten mass would quietly become the default of 1.
    if (!b.contains("mass")) return Fail(source, name, "missing \"mass\"");
    BoneDescription d;
    if (std::string e = engine::RecordFieldTraits<BoneDescription>::Read(b, d, none); !e.empty())
      return Fail(source, name, e);
    // What one key cannot say alone: shapes by their kind, vectors finite, the twist range ordered.
    for (const auto& [key, v] :
         {std::pair{"position", d.position}, std::pair{"size", d.size}, std::pair{"center", d.center},
          std::pair{"joint.axis", d.joint.axis}, std::pair{"joint.secondaryAxis", d.joint.secondaryAxis}})
      if (!Finite(v)) return Fail(source, name, std::string(key) + ": [x, y, z] must be finite numbers");
    // An axis this short gives no usable direction. The finite test above has to run first, since
    // comparisons with NaN are false and would let it through here.
    if (d.joint.axis.Length() < 1e-4f || d.joint.secondaryAxis.Length() < 1e-4f)
      return Fail(source, name, "joint axes must not be zero");
    if (d.joint.lowX > d.joint.highX)
      return Fail(source, name, "joint limits out of range (lowX <= highX within -180..180)");
    // Only the measures of the chosen shape are checked; a box may carry any finite radius.
    if (d.shape == BoneShape::Box && (d.size.x <= 0 || d.size.y <= 0 || d.size.z <= 0))
      return Fail(source, d.name, "box size must be positive on every axis");
    if (d.shape == BoneShape::Capsule && (d.radius <= 0 || d.height <= 0))
      return Fail(source, d.name, "capsule radius and height must be positive");
    sk.bones.push_back(std::move(d));
  }

  // Parents: known, declared before their children, exactly one root.
  int roots = 0;
  for (std::size_t i = 0; i < sk.bones.size(); ++i) {
    const auto& d = sk.bones[i];
    if (d.parent.empty()) {
      ++roots;
      continue;
    }
    // A parent must have a smaller index, which also refuses a bone that names itself. Following
    // parents therefore always ends at a root and can never loop.
    int p = sk.Find(d.parent);
    if (p < 0) return Fail(source, d.name, "parent names an unknown bone \"" + d.parent + "\"");
    if (p >= int(i)) return Fail(source, d.name, "parent \"" + d.parent + "\" must be declared before it");
  }
  // The first bone can have no earlier parent, so it is a root by now; what this catches is a
  // second one.
  if (roots != 1) return Fail(source, {}, "exactly one bone must have no parent (found " + std::to_string(roots) + ")");

  for (const auto& required : RequiredBones())
    if (sk.Find(required) < 0) return Fail(source, required, "missing (every puppet needs it)");

  // The list is known not to be empty, so front() is valid. On equal masses the earlier bone is
  // the one named.
  float lightest = sk.bones.front().mass, heaviest = lightest;
  std::string lightName = sk.bones.front().name, heavyName = lightName;
  for (const auto& d : sk.bones) {
    if (d.mass < lightest) lightest = d.mass, lightName = d.name;
    if (d.mass > heaviest) heaviest = d.mass, heavyName = d.name;
  }
  // The factor 1.0001 lets masses exactly at the limit pass despite float rounding. The message
  // spells the ratio out as 10, so it must follow any change of kMaxMassRatio.
  if (heaviest > lightest * kMaxMassRatio * 1.0001f)
    return Fail(source, lightName,
                "mass " + std::to_string(lightest) + " is more than 10 times lighter than \"" + heavyName + "\"");

  // This key is optional, and without it no pairs are ignored. Both names must be bones of this
  // skeleton; pairs are kept in file order, repeats included.
  if (doc.contains("ignoreCollisions")) {
    const auto& pairs = doc["ignoreCollisions"];
    if (!pairs.is_array()) return Fail(source, {}, "\"ignoreCollisions\" must be a list of bone-name pairs");
    for (const auto& p : pairs) {
      if (!p.is_array() || p.size() != 2 || !p[0].is_string() || !p[1].is_string())
        return Fail(source, {}, "\"ignoreCollisions\" entries must be [bone, bone]");
      for (int k = 0; k < 2; ++k)
        if (sk.Find(p[k].get<std::string>()) < 0)
          return Fail(source, p[k].get<std::string>(), "named in \"ignoreCollisions\" but not a bone");
      sk.ignoredPairs.emplace_back(p[0].get<std::string>(), p[1].get<std::string>());
    }
  }

  SkeletonLoadResult r;
  // Set only here, after every check has passed.
  r.ok = true;
  r.skeleton = std::move(sk);
  return r;
}

}  // namespace puppet
