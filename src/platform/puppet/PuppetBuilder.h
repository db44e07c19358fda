#pragma once
// Builds a puppet under its object at creation, from a skeleton description, so
// a scene declares a puppet in a few lines:
//   {"type": "PuppetBuilder", "fields": {"skeleton": "humanoid", "color": [0.9, 0.6, 0.3]}}
//
// What it builds, under this object:
//   - one plain object per bone, nested like the skeleton (pelvis > spine > chest >
//     head / arms; pelvis > legs), named after the bone, on the "Ragdoll" layer,
//     each with a rigid body, a box or capsule collider and (below the pelvis) a
//     configurable joint to its parent bone with the skeleton's angle limits;
//   - "Target": the animated target skeleton (PuppetTarget), the same bones without physics;
//   - "Behaviours": the death-pose component (DeathPose);
//   - a PuppetController on this object (added if absent) driving the bones.
// The game may add its own components to the bone objects after the build.
// A skeleton that does not load logs one error naming the file and bone, and builds nothing.
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Math.h"

namespace puppet {

struct SkeletonDescription;
class PuppetController;
class DeathPose;

class PuppetBuilder : public engine::Component {
 public:
  std::string skeleton = "humanoid";  // skeleton name (assets/skeletons/<name>.json) or file path
  engine::Color color{0.9f, 0.75f, 0.6f, 1};  // body colour of the bones
  float buildScale = 1;               // size of the built puppet relative to the description

  static void Describe(engine::TypeBuilder<PuppetBuilder>& t);

  // --- Hooks. ---
  // Loads the skeleton and builds the puppet.
  void Awake() override;

  // --- Operations. ---
  // Whether the build succeeded.
  bool built() const { return built_; }
  // The bone object named `name` (null when absent or not built).
  engine::Object* Bone(const std::string& name) const;
  // Every bone object, parents first.
  std::vector<engine::Object*> Bones() const;
  // The controller driving the bones (null before the build).
  PuppetController* controller() const { return controller_.get(); }
  // The death-pose component on the "Behaviours" child (null before the build).
  DeathPose* deathPose() const { return deathPose_.get(); }
  // Builds from an already loaded description (Awake does it from `skeleton`).
  void Build(const SkeletonDescription& description);

 private:
  std::vector<std::pair<std::string, engine::Ref<engine::Object>>> bones_;
  engine::Ref<PuppetController> controller_;
  engine::Ref<DeathPose> deathPose_;
  bool built_ = false;
};

}  // namespace puppet
