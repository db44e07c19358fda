#pragma once
// The physics world of one engine: a Bullet dynamics world stepped in the
// engine's fixed 0.02 s physics step.
//
// Each PhysicsStep, in this order:
//   1. Sync in: colliders, bodies and joints created, enabled or changed since the
//      last step are built; bodies whose objects game code moved are teleported;
//      field changes (mass, drag, kinematic, gravity, layer) are applied.
//   2. Wheels and spring joints add their forces; Bullet steps once by dt.
//   3. Sync out: moving bodies write their pose back to their objects (parents first).
//   4. Events gathered during the step are dispatched: joint breaks, then contact
//      exits and enters, then trigger exits and enters, in a stable order (by the
//      colliders' creation order); each hook runs inside Engine::Guard.
// Forces added during FixedUpdate act in the next Bullet step and are cleared after it.
//
// The world is created on first use for the running engine (For), owned by it
// and destroyed with it, after every component has been torn down.
#include <cstdint>
#include <memory>

#include "platform/engine/Engine.h"
#include "platform/engine/Subsystem.h"

class btDiscreteDynamicsWorld;

namespace physics {

class Rigidbody;
class Collider;
class Joint;
class WheelCollider;
class WorldImpl;

class PhysicsWorld : public engine::Subsystem {
 public:
  explicit PhysicsWorld(engine::Engine& engine);
  ~PhysicsWorld() override;

  // The world of `engine`, created and attached to it on first use.
  static PhysicsWorld& For(engine::Engine& engine);
  // The world of the running engine, created on first use; throws without an engine.
  static PhysicsWorld& Current();
  // The world of the running engine if it has one yet.
  static PhysicsWorld* TryCurrent();

  // --- Subsystem hooks. ---
  // Steps the world by `dt` and dispatches the step's events.
  void PhysicsStep(float dt) override;

  // --- Operations. ---
  // Brings Bullet up to date with the scene (done before every step and query).
  void Sync();
  engine::Engine& engine() const { return engine_; }
  // Number of steps taken so far.
  std::uint64_t stepCount() const;
  // While on, every world measures the CPU time (of the stepping thread) that
  // Bullet's own step takes, without the scene syncs and events around it; a
  // benchmark compares it with the CPU time of the whole run. Off by default.
  static void SetTimingSteps(bool on);
  // Bullet's step CPU time summed over every world since timing was turned on.
  static double steppingCpuSeconds();
  WorldImpl& impl() { return *impl_; }

  // --- Used by the components. ---
  void Register(Rigidbody* body);
  void Unregister(Rigidbody* body);
  void Register(Collider* collider);
  void Unregister(Collider* collider);
  void Register(Joint* joint);
  void Unregister(Joint* joint);
  void Register(WheelCollider* wheel);
  void Unregister(WheelCollider* wheel);

 private:
  friend btDiscreteDynamicsWorld& BulletWorld(PhysicsWorld& world);
  engine::Engine& engine_;
  std::unique_ptr<WorldImpl> impl_;
};

}  // namespace physics
