/*
 * Attaches its object to a bone once, in Start, in two lookups: PuppetObject picks the character
 * and FindBone searches it by name. A null from either ends in the same warning, with the object
 * left under its old parent and mounted_ false.
 */
#include "props/BoneMount.h"

#include "game/GameManager.h"
#include "game/LevelData.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/kit/LimbJoint.h"
#include "platform/puppet/PuppetBuilder.h"

RG_COMPONENT(BoneMount)

void BoneMount::Describe(engine::TypeBuilder<BoneMount>& t) {
  t.Field("bone", &BoneMount::bone)
      .Field("puppet", &BoneMount::puppet)
      .Field("secondCharacter", &BoneMount::secondCharacter);
}

engine::Object* BoneMount::PuppetObject() const {
  if (engine::Object* p = puppet.get()) return p;
  GameManager* manager = GameManager::Instance.get();
  engine::Object* mission = manager ? manager->currentMission.get() : nullptr;
  LevelData* data = mission ? mission->GetComponent<LevelData>() : nullptr;
  if (!data) return nullptr;
  return secondCharacter ? data->currentCharacter2.get() : data->currentCharacter.get();
}

// The bone of a built puppet by its skeleton name, or, for an active-ragdoll
// character (its limbs are objects of the character itself), the limb of that name.
static engine::Object* FindBone(engine::Object& root, const std::string& bone) {
  // A builder settles the search: if it has no such bone, the limbs are not tried.
  if (auto* builder = root.GetComponentInChildren<puppet::PuppetBuilder>()) return builder->Bone(bone);
  for (kit::LimbJoint* limb : root.GetComponentsInChildren<kit::LimbJoint>())
    if (limb->object().name() == bone) return &limb->object();
  return nullptr;
}

void BoneMount::Start() {
  engine::Object* root = PuppetObject();
  engine::Object* target = root ? FindBone(*root, bone) : nullptr;
  if (!target) {
    engine::Log::Warning("BoneMount on " + object().name() + ": no puppet bone \"" + bone + "\" to ride on");
    return;
  }
  object().SetParent(target, false);
  // Must follow SetParent, because a local position is relative to the current parent; set
  // earlier, it would move the object to its old parent's origin.
  object().SetLocalPosition({});
  mounted_ = true;
}
