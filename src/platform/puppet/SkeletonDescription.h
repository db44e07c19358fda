#pragma once
// A ragdoll skeleton as data: its bones (pivot, collider, mass, joint limits) and
// the bone pairs that must not collide. Read from assets/skeletons/<name>.json by
// SkeletonLoader; PuppetBuilder turns it into live bones.
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Math.h"

namespace puppet {

enum class BoneShape { Box, Capsule };

// Angular freedom of a bone's joint to its parent, in degrees, in the joint frame
// (`axis` is the twist axis, `secondaryAxis` the first swing axis; bone frame).
struct BoneJointLimits {
  engine::Vec3 axis{1, 0, 0};
  engine::Vec3 secondaryAxis{0, 1, 0};
  float lowX = -30;
  float highX = 30;
  float limitY = 30;
  float limitZ = 30;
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
