/*
 * Keeps one physics world per engine and forwards its work to WorldImpl. A map from engine to
 * world lets static code find the world; the constructor enters it and the destructor takes it
 * out. The map does not own the worlds: For hands a new one to its engine.
 */
#include "platform/physics/PhysicsWorld.h"

#include <map>

#include "platform/physics/WorldImpl.h"

namespace physics {
namespace {
std::map<engine::Engine*, PhysicsWorld*>& Worlds() {
  static std::map<engine::Engine*, PhysicsWorld*> worlds;
  return worlds;
}
}  // namespace

PhysicsWorld::PhysicsWorld(engine::Engine& engine)
    : engine_(engine), impl_(std::make_unique<WorldImpl>(*this, engine)) {
  Worlds()[&engine] = this;
}

PhysicsWorld::~PhysicsWorld() {
  impl_.reset();
  auto it = Worlds().find(&engine_);
  // The entry is erased only while it still names this world, because a later world for the same
  // engine would have overwritten it.
  if (it != Worlds().end() && it->second == this) Worlds().erase(it);
}

PhysicsWorld& PhysicsWorld::For(engine::Engine& engine) {
  auto it = Worlds().find(&engine);
  if (it != Worlds().end()) return *it->second;
  // The constructor has already put the world in the map, so For need not. The plain pointer is
  // taken before the move empties `world`.
  auto world = std::make_unique<PhysicsWorld>(engine);
  PhysicsWorld* w = world.get();
  engine.AdoptSubsystem(std::move(world));
  return *w;
}

PhysicsWorld& PhysicsWorld::Current() { return For(engine::Engine::Get()); }

// Never creates a world: null means no engine is running or it has no world yet.
PhysicsWorld* PhysicsWorld::TryCurrent() {
  engine::Engine* e = engine::Engine::TryGet();
  if (!e) return nullptr;
  auto it = Worlds().find(e);
  return it == Worlds().end() ? nullptr : it->second;
}

void PhysicsWorld::PhysicsStep(float dt) { impl_->Step(dt); }
void PhysicsWorld::Sync() { impl_->Sync(); }
std::uint64_t PhysicsWorld::stepCount() const { return impl_->steps(); }

void PhysicsWorld::SetTimingSteps(bool on) { WorldImpl::timingSteps = on; }
// The total is kept in nanoseconds: 2,500,000 gives 0.0025 s.
double PhysicsWorld::steppingCpuSeconds() { return double(WorldImpl::steppingCpuNs) * 1e-9; }
btDiscreteDynamicsWorld& BulletWorld(PhysicsWorld& world) { return world.impl_->world(); }

void PhysicsWorld::Register(Rigidbody* b) { impl_->AddBody(b); }
void PhysicsWorld::Unregister(Rigidbody* b) { impl_->RemoveBody(b); }
void PhysicsWorld::Register(Collider* c) { impl_->AddCollider(c); }
void PhysicsWorld::Unregister(Collider* c) { impl_->RemoveCollider(c); }
void PhysicsWorld::Register(Joint* j) { impl_->AddJoint(j); }
void PhysicsWorld::Unregister(Joint* j) { impl_->RemoveJoint(j); }
void PhysicsWorld::Register(WheelCollider* w) { impl_->AddWheel(w); }
void PhysicsWorld::Unregister(WheelCollider* w) { impl_->RemoveWheel(w); }

}  // namespace physics
