#pragma once
// The visible body of a built puppet: smooth shapes for the bones, clothes in
// their colours, a head with a face and hair, and optional extras (hats, beard,
// glasses, tie, shoulder pads, shorts, long sleeves).
//
// Every piece is a plain object with a MeshRenderer under the bone it belongs to,
// without collider or body, so the look never changes how the puppet moves or
// dies. The bone's main piece is its child "Visual", sized after the collider;
// the other pieces are named after what they show ("Eye L", "Nose", "Cap", ...).
// Pieces are placed by the bone's role, read from its name (head, chest, spine,
// pelvis, upper/lower arm, hand, upper/lower leg, foot); a bone of another name
// gets a smooth shape sized like its collider, in the shirt colour.
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/render/Material.h"

namespace engine {
class Object;
}

namespace puppet {

struct BoneDescription;

struct PuppetLook {
  engine::Color shirt{0.9f, 0.75f, 0.6f, 1};
  engine::Color skin{0.96f, 0.78f, 0.64f, 1};
  engine::Color pants{0.22f, 0.3f, 0.5f, 1};
  engine::Color shoes{0.18f, 0.15f, 0.14f, 1};
  engine::Color hair{0.35f, 0.22f, 0.12f, 1};
  engine::Color accent{0.9f, 0.2f, 0.15f, 1};
  std::string hairStyle = "short";  // none, short, messy, long
  std::string face = "happy";       // happy, grim, zombie
  std::vector<std::string> extras;  // see kExtras
  float headScale = 1;              // size of the drawn head against its collider
  // Side of the body the face and toes are drawn on: -1 for -z (toward the game
  // camera, which looks along +z), +1 for +z.
  float facing = -1;

  static const std::vector<std::string>& HairStyles();
  static const std::vector<std::string>& Faces();
  static const std::vector<std::string>& Extras();

  // What is wrong with the style names (unknown hair, face or extra), or empty.
  std::string Problems() const;
  bool Has(const std::string& extra) const;
};

// The materials a look is drawn with, made once per puppet.
struct LookMaterials {
  render::MaterialRef shirt, skin, pants, shoes, hair, accent, belt, eyeWhite, pupil, mouth, lens, metal, horn;
  static LookMaterials For(const PuppetLook& look, const std::string& owner);
};

// Builds the visible pieces of one bone under `bone` (built at `scale`).
void DressBone(engine::Object& bone, const BoneDescription& d, float scale, const PuppetLook& look,
               const LookMaterials& m);

}  // namespace puppet
