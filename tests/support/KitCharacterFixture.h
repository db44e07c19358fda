#pragma once
// Active-ragdoll characters of the game for drag and damage tests: a root limb
// held up by its joint's position drive and two legs jointed to it, on the layer
// "Player" (or "Player1"), each limb with a damage watcher; the game's character
// controller, the collider switch and the character's dragger on the root. The
// touch helpers, camera and mission controller come from RagdollFixture.
#include "platform/kit/ColliderSwitch.h"
#include "platform/kit/LimbJoint.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/ConfigurableJoint.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/LineRenderer.h"
#include "props/CollisionCheck.h"
#include "ragdoll/DragPlayer.h"
#include "ragdoll/DragRigidbody.h"
#include "ragdoll/KitCharacterController.h"
#include "support/RagdollFixture.h"

namespace testing_support {

struct KitCharacter {
  engine::Object* root = nullptr;  // the character object
  kit::LimbJoint *hips = nullptr, *legL = nullptr, *legR = nullptr;
  KitCharacterController* controller = nullptr;
  DragRigidbody* dragger = nullptr;     // on "Player" characters
  DragPlayer* playerDragger = nullptr;  // on "Player1" characters
  CollisionCheck* check(kit::LimbJoint* limb) const { return limb->object().GetComponent<CollisionCheck>(); }
};

class KitCharacterFixture : public RagdollFixture {
 protected:
  // A character at `at` (its hips); `layer` is "Player" or "Player1". Built
  // inactive and activated at the end, as a scene would.
  KitCharacter Character(engine::Vec3 at, const std::string& layer = "Player") {
    KitCharacter k;
    k.root = Create(layer == "Player" ? "Kit" : "Kit1");
    k.root->SetActive(false);
    const int l = physics::Layers::NameToLayer(layer);
    k.hips = Limb("Hips", k.root, at, nullptr, l);
    auto* j = k.hips->object().GetComponent<physics::ConfigurableJoint>();
    j->xMotion = j->yMotion = j->zMotion = physics::ConfigurableJointMotion::Free;
    k.legL = Limb("LegL", &k.hips->object(), at + engine::Vec3{-0.2f, -0.5f, 0}, k.hips->body(), l);
    k.legR = Limb("LegR", &k.hips->object(), at + engine::Vec3{0.2f, -0.5f, 0}, k.hips->body(), l);
    k.controller = k.root->AddComponent<KitCharacterController>();
    k.root->AddComponent<kit::ColliderSwitch>();
    k.root->AddComponent<render::LineRenderer>();
    if (layer == "Player") {
      k.dragger = k.root->AddComponent<DragRigidbody>();
      k.dragger->activeRbController = k.controller;
      k.dragger->mask = physics::Layers::kAllLayers;
    } else {
      k.playerDragger = k.root->AddComponent<DragPlayer>();
      k.playerDragger->activeRbController = k.controller;
    }
    k.root->SetActive(true);
    return k;
  }

  kit::LimbJoint* Limb(const char* name, engine::Object* parent, engine::Vec3 at, physics::Rigidbody* to, int layer) {
    engine::Object* o = Create(name, parent);
    o->SetPosition(at);
    o->SetLayer(layer);
    o->AddComponent<physics::Rigidbody>()->mass = 2;
    o->AddComponent<physics::BoxCollider>()->size = {0.2f, 0.4f, 0.2f};
    auto* j = o->AddComponent<physics::ConfigurableJoint>();
    j->connectedBody.Reset(to);
    if (to) j->xMotion = j->yMotion = j->zMotion = physics::ConfigurableJointMotion::Locked;
    o->AddComponent<CollisionCheck>();
    return o->AddComponent<kit::LimbJoint>();
  }
};

}  // namespace testing_support
