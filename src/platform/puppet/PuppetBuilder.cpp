#include "platform/puppet/PuppetBuilder.h"

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>  // complete shape types for AddComponent of colliders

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
#include "platform/puppet/PuppetTarget.h"
#include "platform/puppet/SkeletonLoader.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

namespace puppet {

void PuppetBuilder::Describe(engine::TypeBuilder<PuppetBuilder>& t) {
  t.Field("skeleton", &PuppetBuilder::skeleton)
      .Field("color", &PuppetBuilder::color)
      .Field("buildScale", &PuppetBuilder::buildScale);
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
  for (const auto& [n, o] : bones_)
    if (n == name) return o.get();
  return nullptr;
}

std::vector<engine::Object*> PuppetBuilder::Bones() const {
  std::vector<engine::Object*> out;
  for (const auto& [n, o] : bones_)
    if (engine::Object* b = o.get()) out.push_back(b);
  return out;
}

void PuppetBuilder::Build(const SkeletonDescription& sk) {
  if (built_ || sk.bones.empty()) return;
  float s = buildScale;
  if (!(s > 0) || !std::isfinite(s)) {
    engine::Log::Error("PuppetBuilder on \"" + object().name() + "\": buildScale " + std::to_string(buildScale) +
                       " is not a positive number; 1 used");
    s = 1;
  }
  engine::Engine& e = object().engine();
  int layer = physics::Layers::NameToLayer("Ragdoll");
  if (layer < 0) layer = 0;

  controller_.Reset(object().GetComponent<PuppetController>());
  if (!controller_) controller_.Reset(object().AddComponent<PuppetController>());
  PuppetController& pc = *controller_;

  render::MaterialRef skin = render::Material::Create(object().name() + " skin", color);

  e.BeginBuild();
  engine::Object* targetRoot = e.CreateObject("Target", &object());
  std::vector<engine::Object*> bodies, targets;
  for (const BoneDescription& d : sk.bones) {
    int p = d.parent.empty() ? -1 : sk.Find(d.parent);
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
    // The visible shape sits on a child without a collider, sized like the collider.
    engine::Object* visual = e.CreateObject("Visual", b);
    visual->SetLocalPosition(d.center * s);
    auto* mesh = visual->AddComponent<render::MeshRenderer>();
    mesh->material = skin;
    if (d.shape == BoneShape::Box) {
      auto* c = b->AddComponent<physics::BoxCollider>();
      c->size = d.size * s;
      c->center = d.center * s;
      mesh->mesh = render::PrimitiveType::Box;
      visual->SetLocalScale(d.size * s);
    } else {
      auto* c = b->AddComponent<physics::CapsuleCollider>();
      c->radius = d.radius * s;
      c->height = d.height * s;
      c->direction = d.direction;
      c->center = d.center * s;
      mesh->mesh = render::PrimitiveType::Capsule;
      float w = 2 * d.radius * s, h = std::max(d.height, 2 * d.radius) * s / 2;
      // The mesh's long axis is y: turn it onto the collider's axis.
      visual->SetLocalScale({w, h, w});
      if (d.direction == 0) visual->SetLocalRotation(engine::Quat::Euler(0, 0, 90));
      if (d.direction == 2) visual->SetLocalRotation(engine::Quat::Euler(90, 0, 0));
    }
    if (p >= 0) {
      auto* j = b->AddComponent<physics::ConfigurableJoint>();
      j->connectedBody.Reset(bodies[p]->GetComponent<physics::Rigidbody>());
      j->axis = d.joint.axis;
      j->secondaryAxis = d.joint.secondaryAxis;
      j->xMotion = j->yMotion = j->zMotion = physics::ConfigurableJointMotion::Locked;
      j->angularXMotion = j->angularYMotion = j->angularZMotion = physics::ConfigurableJointMotion::Limited;
      j->lowAngularXLimit.limit = d.joint.lowX;
      j->highAngularXLimit.limit = d.joint.highX;
      j->angularYLimit.limit = d.joint.limitY;
      j->angularZLimit.limit = d.joint.limitZ;
      j->enableCollision = false;
    }
    bones_.emplace_back(d.name, engine::Ref<engine::Object>(b));
    pc.AddBone(b, t, p);
  }
  targetRoot->AddComponent<PuppetTarget>();
  engine::Object* behaviours = e.CreateObject("Behaviours", &object());
  deathPose_.Reset(behaviours->AddComponent<DeathPose>());
  deathPose_->puppet.Reset(&pc);
  e.EndBuild();

  pc.targetRoot.Reset(targetRoot);
  for (const auto& [a, b] : sk.ignoredPairs) pc.IgnoreCollision(sk.Find(a), sk.Find(b));
  built_ = true;
}

}  // namespace puppet
