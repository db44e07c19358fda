#pragma once
// A physics test scene: an engine stepping one 0.02 s physics step per frame,
// helpers that build floors, balls and boxes, and a component that records the
// physics events its object receives.
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "support/EngineFixture.h"

namespace testing_support {

// Names the layers the platform's own tests use, where the game puts them (a
// platform test runs without the game's layer table); layers the game already
// named, in tests that link it, are left as they are.
inline void NameTestLayers() {
  for (auto [layer, name] : {std::pair{8, "Ragdoll"}, {9, "HitObject"}, {11, "Player"}})
    if (physics::Layers::LayerToName(layer).empty()) physics::Layers::SetLayerName(layer, name);
}

// Records every physics event delivered to its object, in order.
class EventRecorder : public engine::Component {
 public:
  struct Entry {
    std::string kind;  // "enter", "exit", "trigger-enter", "trigger-exit", "break"
    engine::Object* other = nullptr;
    physics::Collision collision;
    float force = 0;
  };
  std::vector<Entry> entries;

  void OnCollisionEnter(const physics::Collision& c) override { entries.push_back({"enter", c.object, c, 0}); }
  void OnCollisionExit(const physics::Collision& c) override { entries.push_back({"exit", c.object, c, 0}); }
  void OnTriggerEnter(physics::Collider& c) override { entries.push_back({"trigger-enter", &c.object(), {}, 0}); }
  void OnTriggerExit(physics::Collider& c) override { entries.push_back({"trigger-exit", &c.object(), {}, 0}); }
  void OnJointBreak(float force) override { entries.push_back({"break", nullptr, {}, force}); }
  int Count(const std::string& kind) const {
    int n = 0;
    for (auto& e : entries) n += e.kind == kind;
    return n;
  }
  const Entry* First(const std::string& kind) const {
    for (auto& e : entries)
      if (e.kind == kind) return &e;
    return nullptr;
  }
};

class PhysicsFixture : public EngineFixture {
 protected:
  engine::EngineConfig Config() override {
    engine::EngineConfig c;
    c.frameDelta = engine::Time::kFixedDelta;  // one physics step per frame
    return c;
  }
  void SetUp() override {
    physics::Physics::queriesHitTriggers = true;
    EngineFixture::SetUp();
    NameTestLayers();  // in the engine's own layer table
  }
  physics::PhysicsWorld& World() { return physics::PhysicsWorld::For(E()); }
  // Steps `n` physics steps (one per frame).
  void Steps(int n) { Frames(n); }

  // A static box whose top face is at y = 0.
  engine::Object* Floor(float size = 100) {
    engine::Object* o = Create("Floor");
    o->SetPosition({0, -0.5f, 0});
    o->AddComponent<physics::BoxCollider>()->size = {size, 1, size};
    return o;
  }
  physics::Rigidbody* Ball(const char* name, engine::Vec3 pos, float radius = 0.1f, float mass = 1) {
    engine::Object* o = Create(name);
    o->SetPosition(pos);
    o->AddComponent<physics::SphereCollider>()->radius = radius;
    auto* rb = o->AddComponent<physics::Rigidbody>();
    rb->mass = mass;
    rb->angularDrag = 0;
    return rb;
  }
  physics::Rigidbody* Box(const char* name, engine::Vec3 pos, engine::Vec3 size, float mass = 1) {
    engine::Object* o = Create(name);
    o->SetPosition(pos);
    o->AddComponent<physics::BoxCollider>()->size = size;
    auto* rb = o->AddComponent<physics::Rigidbody>();
    rb->mass = mass;
    return rb;
  }
};

}  // namespace testing_support
