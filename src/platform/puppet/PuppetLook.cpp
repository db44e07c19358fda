/*
 * Turns bone descriptions into the drawn shapes of a puppet. DressBone works out a bone's role
 * from its name and gives it pieces in the matching branch; DressHead does the same for a capsule
 * head, and every shape ends up in Piece, which makes a child object with a mesh. Collider
 * measures are multiplied by the build scale s on the way, and the materials come ready made from
 * LookMaterials::For. The style names are plain strings compared where they are used, so an
 * unknown one is simply drawn without its special parts; PuppetLook::Problems is what reports it.
 */
#include "platform/puppet/PuppetLook.h"

#include <algorithm>
#include <cctype>

#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/puppet/SkeletonDescription.h"
#include "platform/render/MeshRenderer.h"

namespace puppet {

using engine::Color;
using engine::Vec3;
using render::MaterialRef;
using render::PrimitiveType;

const std::vector<std::string>& PuppetLook::HairStyles() {
  static const std::vector<std::string> v{"none", "short", "messy", "long"};
  return v;
}

// DressHead and LookMaterials::For compare the face with these words as literals, so a spelling
// changed here must change there too.
const std::vector<std::string>& PuppetLook::Faces() {
  static const std::vector<std::string> v{"happy", "grim", "zombie"};
  return v;
}

const std::vector<std::string>& PuppetLook::Extras() {
  static const std::vector<std::string> v{"cap", "beanie", "horns",  "beard",  "glasses",
                                          "tie", "pads",   "shorts", "sleeves"};
  return v;
}

namespace {

// Exact, case-sensitive search: "Cap" does not match "cap".
bool Known(const std::vector<std::string>& names, const std::string& n) {
  return std::find(names.begin(), names.end(), n) != names.end();
}

std::string Joined(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

// DressBone has a branch for each of these; Other takes in every name that RoleOf does not
// recognise.
enum class Role { Head, Chest, Spine, Pelvis, UpperArm, LowerArm, Hand, UpperLeg, LowerLeg, Foot, Other };

// The bone's part of the body, from its name ("upperArmL", "lowerLegR", "head", ...).
Role RoleOf(const std::string& boneName) {
  // Lower case lets "upperArmL" match "upperarm". The lambda takes unsigned char because
  // std::tolower is undefined for negative char values.
  std::string n = boneName;
  std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  auto has = [&](const char* part) { return n.find(part) != std::string::npos; };
  // The first match wins, so the order of the tests counts: a name holding both "head" and "spine"
  // is a head. The parts match anywhere in the name, which lets side letters and prefixes through.
  if (has("head")) return Role::Head;
  if (has("chest")) return Role::Chest;
  if (has("spine")) return Role::Spine;
  if (has("pelvis") || has("hip")) return Role::Pelvis;
  if (has("upperarm")) return Role::UpperArm;
  if (has("lowerarm") || has("forearm")) return Role::LowerArm;
  if (has("hand")) return Role::Hand;
  if (has("upperleg") || has("thigh")) return Role::UpperLeg;
  if (has("lowerleg") || has("shin") || has("calf")) return Role::LowerLeg;
  if (has("foot")) return Role::Foot;
  return Role::Other;
}

// One visible piece under the bone: position, full size and turn in the bone's frame.
engine::Object* Piece(engine::Object& bone, const char* name, PrimitiveType shape, const MaterialRef& material,
                      Vec3 position, Vec3 size, Vec3 euler = {}) {
  // Being a child of the bone, the piece follows it with no further code. Each call makes a new
  // object and nothing removes old ones, so dressing a bone twice would draw it double.
  engine::Object* o = bone.engine().CreateObject(name, &bone);
  o->SetLocalPosition(position);
  o->SetLocalScale(size);
  if (euler.x != 0 || euler.y != 0 || euler.z != 0) o->SetLocalRotation(engine::Quat::Euler(euler));
  auto* r = o->AddComponent<render::MeshRenderer>();
  r->mesh = shape;
  r->material = material;
  return o;
}

// A capsule piece "Visual" along the collider's axis, `widen` times the collider's thickness.
void CapsuleBody(engine::Object& bone, const BoneDescription& d, float s, const MaterialRef& m, float widen) {
  // Width is the full diameter but the y scale is half the full height, which takes the capsule
  // mesh to be one unit wide and two tall. With radius 0.05, height 0.2, scale 1 and widen 1.2, w
  // is 0.12 and h is 0.1. A height below the diameter is raised to it, so the shape is never
  // shorter than a ball; widen leaves the length alone.
  const float w = 2 * d.radius * s * widen, h = std::max(d.height, 2 * d.radius) * s / 2;
  // The mesh's long axis is y: turn it onto the collider's axis.
  Vec3 euler;
  // A capsule is the same from both ends, so the sense of the quarter turn does not matter.
  // Direction 1 keeps the angles at zero and Piece then sets no rotation.
  if (d.direction == 0) euler = {0, 0, 90};
  if (d.direction == 2) euler = {90, 0, 0};
  Piece(bone, "Visual", PrimitiveType::Capsule, m, d.center * s, {w, h, w}, euler);
}

// The collider-sized shape of a bone with no known role.
void PlainBody(engine::Object& bone, const BoneDescription& d, float s, const MaterialRef& m) {
  if (d.shape == BoneShape::Box) Piece(bone, "Visual", PrimitiveType::RoundedBox, m, d.center * s, d.size * s);
  else CapsuleBody(bone, d, s, m, 1);
}

// Expects a capsule head and reads only its radius and centre, not its height or direction.
// Features are written for a face on +z, and the two helpers below move them to the wanted side
// and scale.
void DressHead(engine::Object& bone, const BoneDescription& d, float s, const PuppetLook& look,
               const LookMaterials& m) {
  const float R = d.radius * s * look.headScale;  // feature sizes and places are in head radii
  // Only the sign of facing counts, and zero goes to the +z side.
  const float F = look.facing < 0 ? -1.0f : 1.0f;
  Vec3 c = d.center * s;
  // The lift equals the growth in radius, so the point one radius below the centre stays where it
  // was. With radius 0.1, scale 1 and headScale 1.5, R is 0.15 and the centre rises by 0.05: 0.05
  // - 0.15 is still -0.1. A headScale below 1 lowers the centre by the same rule.
  c.y += (look.headScale - 1) * d.radius * s;  // a bigger head grows upward, off the shoulders
  // Only z is mirrored by F. The x side stays, so an "L" piece is at negative x whichever way the
  // face looks.
  auto at = [&](float x, float y, float z) { return c + Vec3{x, y, z * F} * R; };
  auto size = [&](float x, float y, float z) { return Vec3{x, y, z} * R; };

  // The skin is drawn larger than the collider ball of two radii: 14 percent wider and 27 percent
  // taller.
  Piece(bone, "Visual", PrimitiveType::Sphere, m.skin, c, size(2.28f, 2.54f, 2.28f));
  Piece(bone, "Ear L", PrimitiveType::SmallSphere, m.skin, at(-1.1f, 0, 0), size(0.3f, 0.5f, 0.4f));
  Piece(bone, "Ear R", PrimitiveType::SmallSphere, m.skin, at(1.1f, 0, 0), size(0.3f, 0.5f, 0.4f));

  const bool zombie = look.face == "zombie";
  // Eyes: whites with pupils looking slightly inward; the zombie's eyes differ in size.
  const float eyeL = zombie ? 0.68f : 0.56f, eyeR = zombie ? 0.44f : 0.56f;
  const float pupil = zombie ? 0.16f : 0.28f;
  Piece(bone, "Eye L", PrimitiveType::SmallSphere, m.eyeWhite, at(-0.41f, 0.23f, 0.93f), size(eyeL, eyeL, eyeL));
  Piece(bone, "Eye R", PrimitiveType::SmallSphere, m.eyeWhite, at(0.41f, 0.23f, 0.93f), size(eyeR, eyeR, eyeR));
  // The pupil's centre sits at 0.8 of the eye's radius, so its front stands out of the white at
  // each eye size. For an eye of 0.56 that is 0.224 + 0.14 = 0.364 against a radius of 0.28; for
  // the zombie's small eye it is 0.176 + 0.08 = 0.256 against 0.22.
  Piece(bone, "Pupil L", PrimitiveType::SmallSphere, m.pupil, at(-0.38f, 0.22f, 0.93f + eyeL * 0.4f),
        size(pupil, pupil, pupil));
  Piece(bone, "Pupil R", PrimitiveType::SmallSphere, m.pupil, at(0.38f, 0.22f, 0.93f + eyeR * 0.4f),
        size(pupil, pupil, pupil));
  Piece(bone, "Nose", PrimitiveType::SmallSphere, m.skin, at(0, -0.09f, 1.11f), size(0.32f, 0.34f, 0.32f));

  const bool beard = look.Has("beard");
  // The beard's front face is at 0.55 + 1.1 / 2 = 1.1 and covers the mouth's height. At depth 1.0
  // the flat mouth would reach only 1.08 and vanish inside it, so the mouth moves forward; keep
  // this in step with the beard's numbers.
  const float mouthDepth = beard ? 1.14f : 1.0f;
  if (look.face == "happy") {
    Piece(bone, "Mouth", PrimitiveType::SmallSphere, m.mouth, at(0, -0.52f, mouthDepth), size(0.7f, 0.3f, 0.3f));
  } else {
    // Every face but "happy" gets this flat mouth, an unknown one included.
    Piece(bone, "Mouth", PrimitiveType::RoundedBox, m.mouth, at(0, -0.52f, mouthDepth), size(0.7f, 0.1f, 0.16f));
    // The stitches reach 0.04 + 0.05 = 0.09 in front of the mouth's centre, just past the mouth's
    // own 0.08, so they stay visible.
    if (zombie)  // stitches across the mouth
      for (int i = -1; i <= 1; ++i)
        Piece(bone, "Stitch", PrimitiveType::Box, m.pupil, at(0.24f * float(i), -0.52f, mouthDepth + 0.04f),
              size(0.06f, 0.34f, 0.1f));
  }
  if (look.face == "grim" || zombie) {
    // Brows tilted down toward the nose: a frown.
    Piece(bone, "Brow L", PrimitiveType::RoundedBox, m.hair, at(-0.41f, 0.62f, 0.98f), size(0.55f, 0.12f, 0.14f),
          {0, 0, -16 * F});
    Piece(bone, "Brow R", PrimitiveType::RoundedBox, m.hair, at(0.41f, 0.62f, 0.98f), size(0.55f, 0.12f, 0.14f),
          {0, 0, 16 * F});
  }

  // Every style but "none" has this cap; "short" is the cap alone, and the other styles add pieces
  // to it.
  if (look.hairStyle != "none") {
    // A cap of hair over the crown and the back, clear of the eyes.
    Piece(bone, "Hair", PrimitiveType::Sphere, m.hair, at(0, 0.73f, -0.27f), size(2.46f, 1.84f, 2.46f));
    if (look.hairStyle == "messy") {
      // Each row is x, y and the lean toward +x in degrees. The lean is negated below because a
      // positive turn about z swings the y axis toward -x.
      const float tufts[4][3] = {{-0.55f, 1.35f, -20}, {0, 1.5f, 0}, {0.55f, 1.35f, 20}, {0.25f, 1.25f, 35}};
      for (const auto& t : tufts)
        Piece(bone, "Tuft", PrimitiveType::Cone, m.hair, at(t[0], t[1], -0.2f), size(0.6f, 0.8f, 0.6f), {0, 0, -t[2]});
    }
    if (look.hairStyle == "long")
      Piece(bone, "Hair Back", PrimitiveType::RoundedBox, m.hair, at(0, -0.3f, -0.82f), size(2.2f, 2.1f, 0.75f));
  }
  if (beard) Piece(bone, "Beard", PrimitiveType::RoundedBox, m.hair, at(0, -0.7f, 0.55f), size(1.85f, 1.3f, 1.1f));
  if (look.Has("glasses")) {
    // The quarter turn about x points the flat cylinder's axis along z, so its round face looks
    // forward. A disc looks alike from both sides, so the turn needs no F.
    Piece(bone, "Lens L", PrimitiveType::Cylinder, m.lens, at(-0.42f, 0.24f, 1.28f), size(0.62f, 0.04f, 0.62f),
          {90, 0, 0});
    Piece(bone, "Lens R", PrimitiveType::Cylinder, m.lens, at(0.42f, 0.24f, 1.28f), size(0.62f, 0.04f, 0.62f),
          {90, 0, 0});
    Piece(bone, "Bridge", PrimitiveType::Box, m.lens, at(0, 0.3f, 1.28f), size(0.3f, 0.07f, 0.07f));
  }
  // The hats do not exclude each other: each is tested by itself, and the hair is drawn under them
  // as well.
  if (look.Has("cap")) {
    Piece(bone, "Cap", PrimitiveType::Sphere, m.accent, at(0, 0.9f, 0), size(2.42f, 1.46f, 2.42f));
    Piece(bone, "Brim", PrimitiveType::RoundedBox, m.accent, at(0, 0.74f, 1.12f), size(1.85f, 0.22f, 1.2f));
  }
  if (look.Has("beanie")) {
    Piece(bone, "Beanie", PrimitiveType::Sphere, m.accent, at(0, 0.86f, 0), size(2.38f, 1.5f, 2.38f));
    Piece(bone, "Stalk", PrimitiveType::Cylinder, m.metal, at(0, 1.68f, 0), size(0.16f, 0.14f, 0.16f));
    Piece(bone, "Propeller", PrimitiveType::RoundedBox, m.shirt, at(0, 1.84f, 0), size(2.3f, 0.09f, 0.34f), {0, 20, 0});
  }
  if (look.Has("horns")) {
    Piece(bone, "Helmet", PrimitiveType::Sphere, m.metal, at(0, 0.8f, 0), size(2.52f, 1.56f, 2.52f));
    Piece(bone, "Helmet Band", PrimitiveType::Cylinder, m.accent, at(0, 0.3f, 0), size(2.56f, 0.12f, 2.56f));
    Piece(bone, "Horn L", PrimitiveType::Cone, m.horn, at(-1.25f, 1.05f, 0), size(0.46f, 1.25f, 0.46f), {0, 0, 55});
    Piece(bone, "Horn R", PrimitiveType::Cone, m.horn, at(1.25f, 1.05f, 0), size(0.46f, 1.25f, 0.46f), {0, 0, -55});
  }
}

}  // namespace

// Collects all unknown names instead of stopping at the first, joined by "; ". A hair style
// "curly" gives: hair "curly" is not one of none, short, messy, long. Colours, headScale and
// facing are not looked at, and a repeated extra is no problem.
std::string PuppetLook::Problems() const {
  std::string out;
  auto add = [&](const std::string& what, const std::string& value, const std::vector<std::string>& known) {
    out += (out.empty() ? "" : "; ") + what + " \"" + value + "\" is not one of " + Joined(known);
  };
  if (!Known(HairStyles(), hairStyle)) add("hair", hairStyle, HairStyles());
  if (!Known(Faces(), face)) add("face", face, Faces());
  for (const auto& e : extras)
    if (!Known(Extras(), e)) add("extra", e, Extras());
  return out;
}

// Searches this look's own extras, not the list of known ones.
bool PuppetLook::Has(const std::string& extra) const { return Known(extras, extra); }

// Names each material after its owner and part, so owner "A" gets "A shirt". Some materials colour
// more than their name says: the pupils' also draws the zombie's stitches, and the shirt's also
// draws the propeller.
LookMaterials LookMaterials::For(const PuppetLook& look, const std::string& owner) {
  auto make = [&](const char* part, Color c) { return render::Material::Create(owner + " " + part, c); };
  const bool zombie = look.face == "zombie";
  LookMaterials m;
  m.shirt = make("shirt", look.shirt);
  m.skin = make("skin", look.skin);
  m.pants = make("pants", look.pants);
  m.shoes = make("shoes", look.shoes);
  m.hair = make("hair", look.hair);
  m.accent = make("accent", look.accent);
  m.belt = make("belt", {0.22f, 0.15f, 0.1f, 1});
  // The face changes materials as well as shapes: a zombie gets yellowish eye whites and red
  // pupils.
  m.eyeWhite = make("eyes", zombie ? Color{0.92f, 0.9f, 0.62f, 1} : Color{0.98f, 0.98f, 0.96f, 1});
  m.pupil = make("pupils", zombie ? Color{0.55f, 0.05f, 0.05f, 1} : Color{0.07f, 0.06f, 0.06f, 1});
  m.mouth = make("mouth", {0.45f, 0.1f, 0.12f, 1});
  m.lens = make("lenses", {0.08f, 0.1f, 0.14f, 0.8f});
  m.metal = make("metal", {0.58f, 0.6f, 0.64f, 1});
  m.horn = make("horn", {0.96f, 0.92f, 0.8f, 1});
  return m;
}

// Each role expects one collider shape. With the other shape the bone falls back to PlainBody in
// that part's colour, and extras tied to the bone are left out. The scale s must be the one the
// bone was built at, or the pieces will not fit the collider.
void DressBone(engine::Object& bone, const BoneDescription& d, float s, const PuppetLook& look,
               const LookMaterials& m) {
  const float F = look.facing < 0 ? -1.0f : 1.0f;
  const Vec3 c = d.center * s;
  const bool box = d.shape == BoneShape::Box;
  switch (RoleOf(d.name)) {
    case Role::Head:
      // A head with a box collider is drawn as a plain skin box, with no face, hair or hats.
      if (d.shape == BoneShape::Capsule) return DressHead(bone, d, s, look, m);
      return PlainBody(bone, d, s, m.skin);
    case Role::Chest:
      if (!box) return PlainBody(bone, d, s, m.shirt);
      Piece(bone, "Visual", PrimitiveType::RoundedBox, m.shirt, c,
            Vec3{d.size.x * 1.08f, d.size.y * 1.12f, d.size.z * 1.12f} * s);
      // Centred 0.015 above the collider's top face. The neck's size is fixed and follows only the
      // scale, not the chest's size.
      Piece(bone, "Neck", PrimitiveType::Capsule, m.skin, {c.x, c.y + (d.size.y * 0.5f + 0.015f) * s, c.z},
            Vec3{0.1f, 0.05f, 0.1f} * s);
      if (look.Has("tie")) {
        // The drawn chest is 1.12 times as deep as its collider, so its front is at 0.56 of the
        // depth; 0.006 more keeps the tie outside it. For a depth of 0.2 that is 0.112 + 0.006 =
        // 0.118. Change the 1.12 and the 0.56 together.
        const float front = (d.size.z * 0.56f + 0.006f) * F * s;
        Piece(bone, "Tie", PrimitiveType::RoundedBox, m.accent, {c.x, c.y - 0.02f * s, c.z + front},
              Vec3{0.055f, d.size.y * 0.8f, 0.02f} * s);
        Piece(bone, "Tie Knot", PrimitiveType::SmallSphere, m.accent, {c.x, c.y + d.size.y * 0.42f * s, c.z + front},
              Vec3{0.05f, 0.04f, 0.03f} * s);
      }
      return;
    case Role::Spine:
      if (!box) return PlainBody(bone, d, s, m.shirt);
      Piece(bone, "Visual", PrimitiveType::RoundedBox, m.shirt, c,
            Vec3{d.size.x * 1.04f, d.size.y * 1.3f, d.size.z * 1.1f} * s);
      return;
    case Role::Pelvis:
      if (!box) return PlainBody(bone, d, s, m.pants);
      Piece(bone, "Visual", PrimitiveType::RoundedBox, m.pants, c,
            Vec3{d.size.x * 1.05f, d.size.y * 1.2f, d.size.z * 1.1f} * s);
      // Wider and deeper than the drawn pelvis (1.1 against 1.05, 1.18 against 1.1), so the belt
      // shows on all sides.
      Piece(bone, "Belt", PrimitiveType::RoundedBox, m.belt, {c.x, c.y + d.size.y * 0.42f * s, c.z},
            Vec3{d.size.x * 1.1f, 0.045f, d.size.z * 1.18f} * s);
      return;
    case Role::UpperArm:
      if (box) return PlainBody(bone, d, s, m.shirt);
      CapsuleBody(bone, d, s, m.shirt, 1.2f);
      // Placed from the bone's pivot, not the collider's centre, so the pad sits at the joint.
      if (look.Has("pads"))
        Piece(bone, "Pad", PrimitiveType::Sphere, m.accent, {0, 0.01f * s, 0}, Vec3{0.18f, 0.12f, 0.18f} * s);
      return;
    case Role::LowerArm:
      if (box) return PlainBody(bone, d, s, m.skin);
      // Only a capsule forearm answers to "sleeves"; a box one was drawn in skin above.
      return CapsuleBody(bone, d, s, look.Has("sleeves") ? m.shirt : m.skin, 1.05f);
    case Role::Hand:
      if (!box) return PlainBody(bone, d, s, m.skin);
      // Pulls the hand 15 percent nearer to the pivot along y: a centre at -0.1 is drawn at
      // -0.085.
      Piece(bone, "Visual", PrimitiveType::Sphere, m.skin, {c.x, c.y * 0.85f, c.z},
            Vec3{d.size.x * 1.6f, d.size.y * 0.8f, d.size.z * 1.1f} * s);
      return;
    case Role::UpperLeg:
      if (box) return PlainBody(bone, d, s, m.pants);
      return CapsuleBody(bone, d, s, m.pants, 1.1f);
    case Role::LowerLeg:
      if (box) return PlainBody(bone, d, s, m.pants);
      // "shorts" bares only the lower leg; the upper leg keeps the colour of the pants.
      return CapsuleBody(bone, d, s, look.Has("shorts") ? m.skin : m.pants, 1.08f);
    case Role::Foot: {
      if (!box) return PlainBody(bone, d, s, m.shoes);
      // The toes point to the face's side.
      const Vec3 at{c.x, c.y + 0.008f * s, (F < 0) == (d.center.z < 0) ? c.z : -c.z};
      // With facing -1 and a collider centre at z 0.04 the signs differ, so the shoe is drawn at
      // -0.04. The collider itself stays where it is.
      Piece(bone, "Visual", PrimitiveType::RoundedBox, m.shoes, at,
            Vec3{d.size.x * 1.3f, d.size.y * 1.45f, d.size.z * 1.1f} * s);
      return;
    }
    case Role::Other: return PlainBody(bone, d, s, m.shirt);
  }
}

}  // namespace puppet
