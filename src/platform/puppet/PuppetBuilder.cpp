/*
 * Awake loads the named skeleton and hands it to Build, which can also be called directly; the
 * built flag lets a single build through. Build settles the scale and the look first, then makes
 * one pass over the bones, creating target bone, physical bone, collider, visible pieces and joint
 * together and registering each with the controller. Because that pass looks up parents by index
 * in what it has already made, the description must list each parent before its children.
 */
#include "platform/puppet/PuppetBuilder.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/ConfigurableJoint.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Rigidbody.h"
#include "platform/puppet/DeathPose.h"
#include "platform/puppet/PuppetController.h"
#include "platform/puppet/PuppetLook.h"
#include "platform/puppet/PuppetTarget.h"
#include "platform/puppet/SkeletonLoader.h"

namespace puppet {

void PuppetBuilder::Describe(engine::TypeBuilder<PuppetBuilder>& t) {
  t.Field("skeleton", &PuppetBuilder::skeleton)
      .Field("color", &PuppetBuilder::color)
      .Field("buildScale", &PuppetBuilder::buildScale)
      .Field("skinColor", &PuppetBuilder::skinColor)
      .Field("pantsColor", &PuppetBuilder::pantsColor)
      .Field("shoeColor", &PuppetBuilder::shoeColor)
      .Field("hairColor", &PuppetBuilder::hairColor)
      .Field("accentColor", &PuppetBuilder::accentColor)
      .Field("hair", &PuppetBuilder::hair)
      .Field("face", &PuppetBuilder::face)
      .Field("extras", &PuppetBuilder::extras)
      .Field("headScale", &PuppetBuilder::headScale);
}
RG_COMPONENT(PuppetBuilder)

void PuppetBuilder::Awake() {
  if (built_) return;
  SkeletonLoadResult r = SkeletonLoader::Load(skeleton);
  if (!r.ok) {
    engine::Log::Error("PuppetBuilder on \"" + object().name() + "\": " + r.error + "; no puppet built");
    return;
  }
  Build(r.skeleton);
}

engine::Object* PuppetBuilder::Bone(const std::string& name) const {
  // With duplicate names the first bone wins; a bone whose object is gone gives null.
  for (const auto& [n, o] : bones_)
    if (n == name) return o.get();
  return nullptr;
}

std::vector<engine::Object*> PuppetBuilder::Bones() const {
  std::vector<engine::Object*> out;
  // Emptied handles are skipped, so after a loss positions here no longer match the controller's
  // bone indices.
  for (const auto& [n, o] : bones_)
    if (engine::Object* b = o.get()) out.push_back(b);
  return out;
}

void PuppetBuilder::Build(const SkeletonDescription& sk) {
  if (built_ || sk.bones.empty()) return;
  float s = buildScale;
  // Written as !(s > 0) so that NaN, which fails every ordering comparison, is caught along with
  // zero and negatives; infinity needs the second test.
  if (!(s > 0) || !std::isfinite(s)) {
    engine::Log::Error("PuppetBuilder on \"" + object().name() + "\": buildScale " + std::to_string(buildScale) +
                       " is not a positive number; 1 used");
    s = 1;
  }
  engine::Engine& e = object().engine();
  int layer = physics::Layers::NameToLayer("Ragdoll");
  if (layer < 0) layer = 0;

  // A controller already on the object is reused, so values set on its fields stay.
  controller_.Reset(object().GetComponent<PuppetController>());
  if (!controller_) controller_.Reset(object().AddComponent<PuppetController>());
  PuppetController& pc = *controller_;

  PuppetLook look;
  look.shirt = color;
  look.skin = skinColor;
  look.pants = pantsColor;
  look.shoes = shoeColor;
  look.hair = hairColor;
  look.accent = accentColor;
  look.hairStyle = hair;
  look.face = face;
  look.extras = extras;
  look.headScale = std::isfinite(headScale) && headScale > 0 ? headScale : 1;
  if (std::string problems = look.Problems(); !problems.empty()) {
    engine::Log::Error("PuppetBuilder on \"" + object().name() + "\": " + problems +
                       "; the default look is drawn for it");
    auto known = [](const std::vector<std::string>& names, const std::string& n) {
      return std::find(names.begin(), names.end(), n) != names.end();
    };
    const PuppetLook plain;
    if (!known(PuppetLook::HairStyles(), look.hairStyle)) look.hairStyle = plain.hairStyle;
    if (!known(PuppetLook::Faces(), look.face)) look.face = plain.face;
    // Unknown extras are dropped and known ones stay: "cap" beside a misspelt name still leaves
    // the cap.
    std::erase_if(look.extras, [&](const std::string& x) { return !known(PuppetLook::Extras(), x); });
  }
  const LookMaterials materials = LookMaterials::For(look, object().name());

  e.BeginBuild();
  engine::Object* targetRoot = e.CreateObject("Target", &object());
  std::vector<engine::Object*> bodies, targets;
  for (const BoneDescription& d : sk.bones) {
    int p = d.parent.empty() ? -1 : sk.Find(d.parent);
    // Description positions share one space, while children need offsets from their parent: a
    // parent at height 1, a child at 1.3 and scale 2 give a local height of 0.6.
    engine::Vec3 local = (p < 0 ? d.position : d.position - sk.bones[p].position) * s;

    engine::Object* t = e.CreateObject(d.name, p < 0 ? targetRoot : targets[p]);
    t->SetLocalPosition(local);
    targets.push_back(t);

    engine::Object* b = e.CreateObject(d.name, p < 0 ? &object() : bodies[p]);
    b->SetLocalPosition(local);
    b->SetLayer(layer);
    bodies.push_back(b);
    auto* body = b->AddComponent<physics::Rigidbody>();
    body->mass = d.mass;
    body->angularDrag = 0.5f;
    body->maxAngularVelocity = 20;
    if (d.shape == BoneShape::Box) {
      auto* c = b->AddComponent<physics::BoxCollider>();
      c->size = d.size * s;
      c->center = d.center * s;
    } else {
      auto* c = b->AddComponent<physics::CapsuleCollider>();
      c->radius = d.radius * s;
      c->height = d.height * s;
      c->direction = d.direction;
      c->center = d.center * s;
    }
    // The visible pieces sit on children without colliders.
    DressBone(*b, d, s, look, materials);
    // A root bone gets no joint, and the controller's muscles skip it too, as it has no parent to
    // turn against.
    if (p >= 0) {
      auto* j = b->AddComponent<physics::ConfigurableJoint>();
      j->connectedBody.Reset(bodies[p]->GetComponent<physics::Rigidbody>());
      j->axis = d.joint.axis;
      j->secondaryAxis = d.joint.secondaryAxis;
      // Locked linear axes hold the bone at its pivot; the angle limits below take effect because
      // the angular axes are Limited.
      j->xMotion = j->yMotion = j->zMotion = physics::ConfigurableJointMotion::Locked;
      j->angularXMotion = j->angularYMotion = j->angularZMotion = physics::ConfigurableJointMotion::Limited;
      j->lowAngularXLimit.limit = d.joint.lowX;
      j->highAngularXLimit.limit = d.joint.highX;
      j->angularYLimit.limit = d.joint.limitY;
      j->angularZLimit.limit = d.joint.limitZ;
      j->enableCollision = false;
    }
    bones_.emplace_back(d.name, engine::Ref<engine::Object>(b));
    // Must follow the body and joint: AddBone looks both up now, and a bone registered without its
    // joint would never count as broken off.
    pc.AddBone(b, t, p);
  }
  targetRoot->AddComponent<PuppetTarget>();
  engine::Object* behaviours = e.CreateObject("Behaviours", &object());
  deathPose_.Reset(behaviours->AddComponent<DeathPose>());
  // DeathPose does nothing while this handle is empty.
  deathPose_->puppet.Reset(&pc);
  e.EndBuild();

  pc.targetRoot.Reset(targetRoot);
  // Bones were registered in description order, so Find's indices fit a controller that started
  // empty; negative or equal indices are ignored there.
  for (const auto& [a, b] : sk.ignoredPairs) pc.IgnoreCollision(sk.Find(a), sk.Find(b));
  built_ = true;
}

}  // namespace puppet
