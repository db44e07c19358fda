#pragma once
// Wires a built puppet into the drag and damage rules. It sits on the puppet's
// object after its PuppetBuilder (components are created in order, so the bones
// exist by then) and, at creation, puts a damage watcher on every bone with this
// puppet's number, marks the fatal joints and gives them their break force, and
// fills the handler's model references (and the followed object of any
// UpdatePos on the puppet's object) that scene data cannot name because the
// bones are built at run time.
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"

class DragHandler;

class PuppetDamageSetup : public engine::Component {
 public:
  // Which puppet of the mission this is: 0 first, 1 second.
  int RagdollNo = 0;
  // Bones whose joint to their parent is fatal when it breaks.
  std::vector<std::string> fatalJoints;
  // Break force (newtons) of the fatal joints; infinity leaves them unbreakable.
  float fatalJointBreakForce = 1e30f;
  // The handler whose animatedSkin and bodyPosition are filled when empty
  // (the first puppet's setup only).
  engine::Ref<DragHandler> handler;

  static void Describe(engine::TypeBuilder<PuppetDamageSetup>& t);

  // Adds the watchers and fills the handler's references and the followers' pelvis.
  void Awake() override;
};
