#pragma once
// Builds a puppet under its object at creation, from a skeleton description, so
// a scene declares a puppet in a few lines:
//   {"type": "PuppetBuilder", "fields": {"skeleton": "humanoid", "color": [0.9, 0.6, 0.3]}}
// and dresses it through fields: clothes and skin colours, hair, face and extras
//   "skinColor": [0.96, 0.78, 0.64], "pantsColor": [0.2, 0.3, 0.5], "hair": "messy",
//   "face": "grim", "extras": ["cap", "beard"]
//
// What it builds, under this object:
//   - one plain object per bone, nested like the skeleton (pelvis > spine > chest >
//     head / arms; pelvis > legs), named after the bone, on the "Ragdoll" layer,
//     each with a rigid body, a box or capsule collider and (below the pelvis) a
//     configurable joint to its parent bone with the skeleton's angle limits, and
//     the visible pieces of that part of the body (PuppetLook: a "Visual" child
//     and, by the part, face, hair, hat or clothes pieces; none has a collider);
//   - "Target": the animated target skeleton (PuppetTarget), the same bones without physics;
//   - "Behaviours": the death-pose component (DeathPose);
//   - a PuppetController on this object (added if absent) driving the bones.
// The game may add its own components to the bone objects after the build.
// A skeleton that does not load logs one error naming the file and bone, and builds nothing.
// An unknown hair, face or extra name logs one error and is drawn as the default.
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
  std::string skeleton = "humanoid";          // skeleton name (assets/skeletons/<name>.json) or file path
  engine::Color color{0.9f, 0.75f, 0.6f, 1};  // clothes colour of the upper body (shirt and sleeves)
  float buildScale = 1;                       // size of the built puppet relative to the description
  // The look (visible pieces only; the bodies and joints are the same for every look).
  engine::Color skinColor{0.96f, 0.78f, 0.64f, 1};
  engine::Color pantsColor{0.22f, 0.3f, 0.5f, 1};
  engine::Color shoeColor{0.18f, 0.15f, 0.14f, 1};
  engine::Color hairColor{0.35f, 0.22f, 0.12f, 1};
  engine::Color accentColor{0.9f, 0.2f, 0.15f, 1};  // hats, tie, shoulder pads, helmet band
  std::string hair = "short";                       // none, short, messy, long
  std::string face = "happy";                       // happy, grim, zombie
  std::vector<std::string> extras;                  // cap, beanie, horns, beard, glasses, tie, pads, shorts, sleeves
  float headScale = 1;                              // drawn head size against the head's collider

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
