/*
 * All the work is one pass in Awake and depends on a finished build: without a built puppet it
 * logs an error and changes nothing. Otherwise it sets up the bones, then reports names in
 * fatalJoints that match no bone, and last fills references that are still empty.
 */
#include "ragdoll/PuppetDamageSetup.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/physics/Joint.h"
#include "platform/puppet/PuppetBuilder.h"
#include "ragdoll/CollisionCheckPuppet.h"
#include "ragdoll/DragHandler.h"
#include "ragdoll/UpdatePos.h"

RG_COMPONENT(PuppetDamageSetup)

void PuppetDamageSetup::Describe(engine::TypeBuilder<PuppetDamageSetup>& t) {
  t.Field("RagdollNo", &PuppetDamageSetup::RagdollNo)
      .Field("fatalJoints", &PuppetDamageSetup::fatalJoints)
      .Field("fatalJointBreakForce", &PuppetDamageSetup::fatalJointBreakForce)
      .Field("handler", &PuppetDamageSetup::handler);
}

void PuppetDamageSetup::Awake() {
  auto* builder = object().GetComponent<puppet::PuppetBuilder>();
  if (!builder || !builder->built()) {
    engine::Log::Error("PuppetDamageSetup on " + object().name() + ": no built puppet on this object");
    return;
  }
  for (engine::Object* bone : builder->Bones()) {
    // A watcher already on the bone is reused, so the bone does not get a second one; its number
    // and fatal flag are overwritten either way.
    auto* watcher = bone->GetComponent<CollisionCheckPuppet>();
    if (!watcher) watcher = bone->AddComponent<CollisionCheckPuppet>();
    watcher->RagdollNo = RagdollNo;
    const bool fatal = std::find(fatalJoints.begin(), fatalJoints.end(), bone->name()) != fatalJoints.end();
    watcher->isJointBroke = fatal;
    if (fatal)
      for (physics::Joint* joint : bone->GetComponents<physics::Joint>()) joint->breakForce = fatalJointBreakForce;
  }
  // A misspelt name matches nothing in the loop above and would go unnoticed; it costs a warning,
  // and the other bones stay set up.
  for (const std::string& name : fatalJoints)
    if (!builder->Bone(name))
      engine::Log::Warning("PuppetDamageSetup on " + object().name() + ": no bone \"" + name + "\"");

  if (DragHandler* h = handler.get()) {
    if (!h->animatedSkin) h->animatedSkin = object().Find("Target");
    if (!h->bodyPosition) h->bodyPosition = builder->Bone("pelvis");
  }
  // A follower on the puppet (e.g. the death effect) tracks the pelvis, which
  // exists only once the puppet is built.
  for (UpdatePos* follow : object().GetComponents<UpdatePos>())
    if (!follow->parentPos) follow->parentPos = builder->Bone("pelvis");
}
