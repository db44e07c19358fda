#pragma once
// Carries a stage object onto a bone of a puppet that is built at run time (or
// onto the limb of that name of an active-ragdoll character), so the push fields
// on that object (FloatRigidbody, floatRigidBodyRIght, ...) push the character:
// on the first frame the object becomes a child of the bone, at the bone's
// origin, and the fields then take the bone's body as the one they push.
// Put it first on its object, so that it moves the object before the fields'
// first frame. The puppet is `puppet` when set, else the chosen character of the
// current mission (its second copy with `secondCharacter`).
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"

class BoneMount : public engine::Component {
 public:
  // Name of the bone (or kit limb, e.g. "Hips") to ride on.
  std::string bone = "pelvis";
  // An object carrying a built puppet (the puppet or any ancestor of it); empty:
  // the current mission's chosen character.
  engine::Ref<engine::Object> puppet;
  // With an empty `puppet`: ride on the mission's second character instead of the first.
  bool secondCharacter = false;

  static void Describe(engine::TypeBuilder<BoneMount>& t);

  // Moves this object onto the bone; logs a warning when there is none.
  void Start() override;

  // Whether the object rides on the bone.
  bool mounted() const { return mounted_; }

 private:
  engine::Object* PuppetObject() const;
  bool mounted_ = false;
};
