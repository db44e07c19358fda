#pragma once
// The joint base: links the body on the joint's object to `connectedBody`, or to
// the world when that is empty. Anchors are in each body's own frame.
//
// A joint whose constraint force passes `breakForce` (or torque passes
// `breakTorque`) in a step breaks: its object's components receive exactly one
// OnJointBreak(force) after that step, and the joint is removed. A break force of
// 0 breaks at the next step. Infinite (the default) never breaks.
//
// The joint is built before the next step once its object has an enabled rigid
// body; a connected body that was destroyed is refused with a log line naming the
// object, and the joint stays inactive.
#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Math.h"

class btTypedConstraint;
struct btJointFeedback;

namespace physics {

class Rigidbody;
class PhysicsWorld;
class WorldImpl;

class Joint : public engine::Component {
 public:
  engine::Ref<Rigidbody> connectedBody;      // the other body; empty: the world
  engine::Vec3 anchor;                       // attachment point in this body's frame
  engine::Vec3 connectedAnchor;              // attachment point in the connected body's frame (world if none)
  bool autoConfigureConnectedAnchor = true;  // compute connectedAnchor from `anchor` when built
  float breakForce = engine::kInfinity;      // newtons
  float breakTorque = engine::kInfinity;     // newton metres
  bool enableCollision = false;              // whether the two linked bodies collide

  static void Describe(engine::TypeBuilder<Joint>& t);

  // --- Hooks. ---
  // Registers with the world; the constraint is built before the next step.
  void OnEnable() override;
  // Removes the constraint.
  void OnDisable() override;
  void OnDestroy() override;
  ~Joint() override;

  // --- Operations. ---
  // The force and torque (about the anchor) the joint applied to its body in the last step.
  engine::Vec3 currentForce() const;
  engine::Vec3 currentTorque() const;
  // Whether the joint is built and acting.
  bool active() const { return constraint_ != nullptr || softActive_; }
  // Rebuilds the joint after its fields (anchors, limits, axes) changed.
  void Refresh();
  // The rigid body on the joint's object (null when there is none).
  Rigidbody* body() const;

  // --- Used by the world. ---
  // Builds the Bullet constraint between `a` (this body) and `b` (may be null: the
  // world), with anchors already resolved to each body's centre-of-mass frame.
  virtual btTypedConstraint* BuildConstraint(Rigidbody& a, Rigidbody* b, engine::Vec3 anchorA,
                                             engine::Vec3 anchorB) = 0;
  // Applies per-step settings to the built constraint (drives, motors); called before each step.
  virtual void UpdateConstraint() {}
  // Joints that act by forces instead of a constraint (springs) apply them here, before each step.
  virtual bool isSoft() const { return false; }
  virtual void ApplySoft(float /*dt*/) {}

 protected:
  friend class WorldImpl;
  btTypedConstraint* constraint_ = nullptr;
  btJointFeedback* feedback_ = nullptr;
  PhysicsWorld* world_ = nullptr;
  Rigidbody* builtA_ = nullptr;
  Rigidbody* builtB_ = nullptr;
  engine::Vec3 currentForce_, currentTorque_;
  engine::Vec3 anchorA_, anchorB_;  // resolved anchors in each body's centre-of-mass frame
  bool softActive_ = false;
  bool broken_ = false;
  bool loggedProblem_ = false;
  bool registered_ = false;
  bool dirty_ = true;
};

}  // namespace physics
