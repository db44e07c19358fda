#pragma once
// A small active-ragdoll character for kit tests: a root limb held up by its
// joint's position drive, two legs jointed to it, each limb with a renderer,
// the character controller and the collider switch on the character's root.
#include "platform/kit/ColliderSwitch.h"
#include "platform/kit/LimbJoint.h"
#include "platform/kit/RagdollCharacterController.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/ConfigurableJoint.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "support/EngineFixture.h"

namespace testing_support {

class KitFixture : public EngineFixture {
 protected:
  engine::EngineConfig Config() override {
    engine::EngineConfig c;
    c.frameDelta = engine::Time::kFixedDelta;  // one physics step per frame
    return c;
  }
  void SetUp() override {
    EngineFixture::SetUp();
    physics::PhysicsWorld::For(E());
    E().BeginBuild();
    character = Create("Character");
    root = AddLimb("Hips", character, {0, 2, 0}, nullptr);
    // The root limb hangs on the world by a position drive: it stays up only while strong.
    auto* j = root->object().GetComponent<physics::ConfigurableJoint>();
    j->xMotion = j->yMotion = j->zMotion = physics::ConfigurableJointMotion::Free;
    legL = AddLimb("LegL", &root->object(), {-0.2f, -0.5f, 0}, root->body());
    legR = AddLimb("LegR", &root->object(), {0.2f, -0.5f, 0}, root->body());
    controller = AddController(character);
    colliderSwitch = character->AddComponent<kit::ColliderSwitch>();
    E().EndBuild();
  }

  // The character controller; a game's derived controller may stand in.
  virtual kit::RagdollCharacterController* AddController(engine::Object* o) {
    return o->AddComponent<kit::RagdollCharacterController>();
  }

  kit::LimbJoint* AddLimb(const char* name, engine::Object* parent, engine::Vec3 local, physics::Rigidbody* to) {
    engine::Object* o = Create(name, parent);
    o->SetLocalPosition(local);
    o->AddComponent<physics::Rigidbody>()->mass = 2;
    o->AddComponent<physics::BoxCollider>()->size = {0.2f, 0.4f, 0.2f};
    auto* j = o->AddComponent<physics::ConfigurableJoint>();
    j->connectedBody.Reset(to);
    if (to) j->xMotion = j->yMotion = j->zMotion = physics::ConfigurableJointMotion::Locked;
    auto* look = Create("Look", o);
    look->AddComponent<render::MeshRenderer>()->material = render::Material::Create("alive");
    return o->AddComponent<kit::LimbJoint>();
  }

  engine::Object* character = nullptr;
  kit::LimbJoint *root = nullptr, *legL = nullptr, *legR = nullptr;
  kit::RagdollCharacterController* controller = nullptr;
  kit::ColliderSwitch* colliderSwitch = nullptr;
};

}  // namespace testing_support
