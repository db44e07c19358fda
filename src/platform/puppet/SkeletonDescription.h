#pragma once
// A ragdoll skeleton as data: its bones (pivot, collider, mass, joint limits) and
// the bone pairs that must not collide. Read from assets/skeletons/<name>.json by
// SkeletonLoader; PuppetBuilder turns it into live bones.
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/FieldRecord.h"
#include "platform/engine/Math.h"

namespace puppet {

enum class BoneShape { Box, Capsule };

// The values a skeleton file may give: finite floats, angles within a half turn.
inline constexpr engine::FieldRange kFiniteFloat{-3.4028234663852886e38, 3.4028234663852886e38, "a finite number"};
inline constexpr engine::FieldRange kBoneMass{1e-30, 3.4028234663852886e38, "a finite number greater than 0"};
inline constexpr engine::FieldRange kTwistLimit{-180, 180, "an angle from -180 to 180"};
inline constexpr engine::FieldRange kSwingLimit{0, 180, "an angle from 0 to 180"};
inline constexpr engine::FieldRange kAxisIndex{0, 2, "0, 1 or 2"};

// Angular freedom of a bone's joint to its parent, in degrees, in the joint frame
// (`axis` is the twist axis, `secondaryAxis` the first swing axis; bone frame).
struct BoneJointLimits {
  engine::Vec3 axis{1, 0, 0};
  engine::Vec3 secondaryAxis{0, 1, 0};
  float lowX = -30;
  float highX = 30;
  float limitY = 30;
  float limitZ = 30;

  template <class V>
  static void Fields(V& v) {
    using Self = BoneJointLimits;
    v(RG_FIELD(axis));
    v(RG_FIELD(secondaryAxis));
    v(RG_FIELD(lowX), kTwistLimit);
    v(RG_FIELD(highX), kTwistLimit);
    v(RG_FIELD(limitY), kSwingLimit);
    v(RG_FIELD(limitZ), kSwingLimit);
  }
};

struct BoneDescription {
  std::string name;
  std::string parent;     // empty for the root bone
  engine::Vec3 position;  // joint pivot in the puppet's frame, standing pose
  BoneShape shape = BoneShape::Box;
  engine::Vec3 size{0.1f, 0.1f, 0.1f};  // box: full size
  float radius = 0.05f;                 // capsule radius
  float height = 0.2f;                  // capsule height, caps included
  int direction = 1;                    // capsule axis: 0 x, 1 y, 2 z
  engine::Vec3 center;                  // collider offset from the pivot
  float mass = 1;                       // kilograms, > 0
  BoneJointLimits joint;                // unused for the root bone

  // The keys of a bone in a skeleton file (the member initialisers are their defaults).
  template <class V>
  static void Fields(V& v) {
    using Self = BoneDescription;
    v(RG_FIELD(name));
    v(RG_FIELD(parent));
    v(RG_FIELD(position));
    v(RG_FIELD(shape));
    v(RG_FIELD(size));
    v(RG_FIELD(radius), kFiniteFloat);
    v(RG_FIELD(height), kFiniteFloat);
    v(RG_FIELD(direction), kAxisIndex);
    v(RG_FIELD(center));
    v(RG_FIELD(mass), kBoneMass);
    v(RG_FIELD(joint));
  }
};

struct SkeletonDescription {
  std::string name;
  std::string source;                  // file it was read from, for messages
  std::vector<BoneDescription> bones;  // parents before children
  std::vector<std::pair<std::string, std::string>> ignoredPairs;

  // Index of the bone named `name`, or -1.
  int Find(const std::string& name) const;
};

}  // namespace puppet

namespace engine {
// A bone's shape in a skeleton file: "box" or "capsule".
template <>
struct FieldTraits<puppet::BoneShape, void> {
  static const char* Name() { return "bone shape (box or capsule)"; }
  static std::string Read(const nlohmann::json& v, puppet::BoneShape& out, RefResolver&) {
    if (!v.is_string()) return TypeError("text (box or capsule)", v);
    const std::string s = v.get<std::string>();
    if (s == "box") out = puppet::BoneShape::Box;
    else if (s == "capsule") out = puppet::BoneShape::Capsule;
    else return "unknown shape \"" + s + "\" (box or capsule)";
    return {};
  }
  static nlohmann::json Write(puppet::BoneShape s) { return s == puppet::BoneShape::Box ? "box" : "capsule"; }
};
template <>
struct FieldTraits<puppet::BoneJointLimits> : RecordFieldTraits<puppet::BoneJointLimits> {};
template <>
struct FieldTraits<puppet::BoneDescription> : RecordFieldTraits<puppet::BoneDescription> {};
}  // namespace engine
