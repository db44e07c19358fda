#include "platform/puppet/SkeletonLoader.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <set>

namespace puppet {

namespace {

namespace fs = std::filesystem;

// A number that reads as a finite float (1e300 is a finite double, not a float).
bool FiniteFloat(const nlohmann::json& v) {
  return v.is_number() && std::abs(v.get<double>()) <= double(std::numeric_limits<float>::max());
}

// Reads an optional number; false (with `error`) when present but not a finite number.
bool ReadFloat(const nlohmann::json& o, const char* key, float& out, std::string& error) {
  if (!o.contains(key)) return true;
  const auto& v = o[key];
  if (!FiniteFloat(v)) {
    error = std::string("\"") + key + "\" must be a finite number";
    return false;
  }
  out = v.get<float>();
  return true;
}

bool ReadVec3(const nlohmann::json& o, const char* key, engine::Vec3& out, std::string& error) {
  if (!o.contains(key)) return true;
  const auto& v = o[key];
  bool good = v.is_array() && v.size() == 3;
  for (std::size_t i = 0; good && i < 3; ++i) good = FiniteFloat(v[i]);
  if (!good) {
    error = std::string("\"") + key + "\" must be [x, y, z]";
    return false;
  }
  out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
  return true;
}

bool ReadJoint(const nlohmann::json& o, BoneJointLimits& j, std::string& error) {
  if (!o.contains("joint")) return true;
  const auto& v = o["joint"];
  if (!v.is_object()) {
    error = "\"joint\" must be an object";
    return false;
  }
  if (!ReadVec3(v, "axis", j.axis, error) || !ReadVec3(v, "secondaryAxis", j.secondaryAxis, error) ||
      !ReadFloat(v, "lowX", j.lowX, error) || !ReadFloat(v, "highX", j.highX, error) ||
      !ReadFloat(v, "limitY", j.limitY, error) || !ReadFloat(v, "limitZ", j.limitZ, error))
    return false;
  if (j.axis.Length() < 1e-4f || j.secondaryAxis.Length() < 1e-4f) {
    error = "joint axes must not be zero";
    return false;
  }
  if (j.lowX > j.highX || j.lowX < -180 || j.highX > 180 || j.limitY < 0 || j.limitY > 180 || j.limitZ < 0 ||
      j.limitZ > 180) {
    error = "joint limits out of range (lowX <= highX within -180..180, limitY and limitZ within 0..180)";
    return false;
  }
  return true;
}

SkeletonLoadResult Fail(const std::string& source, const std::string& bone, const std::string& what) {
  SkeletonLoadResult r;
  r.error = source + ": " + (bone.empty() ? std::string() : "bone \"" + bone + "\": ") + what;
  return r;
}

}  // namespace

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

std::string SkeletonLoader::PathFor(std::string_view nameOrPath) {
  std::string s(nameOrPath);
  if (s.find('/') != std::string::npos || s.ends_with(".json")) return s;
  std::string file = "skeletons/" + s + ".json";
  std::vector<fs::path> roots;
  if (const char* env = std::getenv("RG_ASSETS"); env && *env) roots.emplace_back(env);
  roots.emplace_back("assets");
  // The source tree's assets, for programs run from a build directory.
  roots.push_back(fs::path(__FILE__).parent_path().parent_path().parent_path().parent_path() / "assets");
  for (const auto& r : roots) {
    std::error_code ec;
    if (fs::exists(r / file, ec)) return (r / file).string();
  }
  return (roots.front() / file).string();
}

SkeletonLoadResult SkeletonLoader::Load(std::string_view nameOrPath) {
  std::string path = PathFor(nameOrPath);
  // Every puppet built reads its skeleton: a file read once is kept for the
  // run, and read again only when it changed on disk (its time or size).
  struct Kept {
    fs::file_time_type time;
    std::uintmax_t size;
    SkeletonLoadResult result;
  };
  static std::map<std::string, Kept> kept;
  std::error_code ec, ec2;
  const auto time = fs::last_write_time(path, ec);
  const auto size = fs::file_size(path, ec2);
  if (!ec && !ec2)
    if (auto it = kept.find(path); it != kept.end() && it->second.time == time && it->second.size == size)
      return it->second.result;
  std::ifstream in(path);
  if (!in) return Fail(path, {}, "cannot open the skeleton file");
  nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  if (doc.is_discarded()) return Fail(path, {}, "not valid JSON");
  SkeletonLoadResult r = Parse(doc, path);
  if (!ec && !ec2) kept[path] = Kept{time, size, r};
  return r;
}

SkeletonLoadResult SkeletonLoader::Parse(const nlohmann::json& doc, const std::string& source) {
  if (!doc.is_object()) return Fail(source, {}, "the skeleton must be a JSON object");
  if (!doc.contains("bones") || !doc["bones"].is_array() || doc["bones"].empty())
    return Fail(source, {}, "\"bones\" must be a non-empty list");

  SkeletonDescription sk;
  sk.source = source;
  sk.name = fs::path(source).stem().string();
  if (doc.contains("name")) {
    if (!doc["name"].is_string()) return Fail(source, {}, "\"name\" must be text");
    sk.name = doc["name"].get<std::string>();
  }
  std::string error;
  int index = 0;
  for (const auto& b : doc["bones"]) {
    std::string label = "#" + std::to_string(index++);
    if (!b.is_object()) return Fail(source, label, "a bone must be an object");
    if (!b.contains("name") || !b["name"].is_string() || b["name"].get<std::string>().empty())
      return Fail(source, label, "missing \"name\"");
    BoneDescription d;
    d.name = b["name"].get<std::string>();
    if (sk.Find(d.name) >= 0) return Fail(source, d.name, "declared twice");
    if (b.contains("parent")) {
      if (!b["parent"].is_string()) return Fail(source, d.name, "\"parent\" must be a bone name");
      d.parent = b["parent"].get<std::string>();
    }
    std::string shape = "box";
    if (b.contains("shape")) {
      if (!b["shape"].is_string()) return Fail(source, d.name, "\"shape\" must be text (box or capsule)");
      shape = b["shape"].get<std::string>();
    }
    if (shape == "box") d.shape = BoneShape::Box;
    else if (shape == "capsule") d.shape = BoneShape::Capsule;
    else return Fail(source, d.name, "unknown shape \"" + shape + "\" (box or capsule)");
    if (!ReadVec3(b, "position", d.position, error) || !ReadVec3(b, "size", d.size, error) ||
        !ReadVec3(b, "center", d.center, error) || !ReadFloat(b, "radius", d.radius, error) ||
        !ReadFloat(b, "height", d.height, error) || !ReadJoint(b, d.joint, error))
      return Fail(source, d.name, error);
    if (!b.contains("mass")) return Fail(source, d.name, "missing \"mass\"");
    if (!ReadFloat(b, "mass", d.mass, error)) return Fail(source, d.name, error);
    if (!(d.mass > 0)) return Fail(source, d.name, "mass must be greater than 0");
    if (d.shape == BoneShape::Box && (d.size.x <= 0 || d.size.y <= 0 || d.size.z <= 0))
      return Fail(source, d.name, "box size must be positive on every axis");
    if (d.shape == BoneShape::Capsule && (d.radius <= 0 || d.height <= 0))
      return Fail(source, d.name, "capsule radius and height must be positive");
    if (b.contains("direction")) {
      const auto& dir = b["direction"];
      if (!dir.is_number_integer() || dir.get<std::int64_t>() < 0 || dir.get<std::int64_t>() > 2)
        return Fail(source, d.name, "\"direction\" must be 0, 1 or 2");
      d.direction = int(dir.get<std::int64_t>());
    }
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
    int p = sk.Find(d.parent);
    if (p < 0) return Fail(source, d.name, "parent names an unknown bone \"" + d.parent + "\"");
    if (p >= int(i)) return Fail(source, d.name, "parent \"" + d.parent + "\" must be declared before it");
  }
  if (roots != 1) return Fail(source, {}, "exactly one bone must have no parent (found " + std::to_string(roots) + ")");

  for (const auto& required : RequiredBones())
    if (sk.Find(required) < 0) return Fail(source, required, "missing (every puppet needs it)");

  float lightest = sk.bones.front().mass, heaviest = lightest;
  std::string lightName = sk.bones.front().name, heavyName = lightName;
  for (const auto& d : sk.bones) {
    if (d.mass < lightest) lightest = d.mass, lightName = d.name;
    if (d.mass > heaviest) heaviest = d.mass, heavyName = d.name;
  }
  if (heaviest > lightest * kMaxMassRatio * 1.0001f)
    return Fail(source, lightName,
                "mass " + std::to_string(lightest) + " is more than 10 times lighter than \"" + heavyName + "\"");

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
  r.ok = true;
  r.skeleton = std::move(sk);
  return r;
}

}  // namespace puppet
