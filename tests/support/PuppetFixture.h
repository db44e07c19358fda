#pragma once
// A flat ground and puppets built from the shipped humanoid skeleton, stepped
// one physics step per frame, with helpers to read how a puppet stands.
#include <algorithm>
#include <cmath>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/puppet/PuppetBuilder.h"
#include "platform/puppet/PuppetController.h"
#include "support/EngineFixture.h"
#include "support/PhysicsFixture.h"

namespace testing_support {

class PuppetFixture : public EngineFixture {
 protected:
  engine::EngineConfig Config() override {
    engine::EngineConfig c;
    c.frameDelta = engine::Time::kFixedDelta;  // one physics step per frame
    return c;
  }
  void SetUp() override {
    EngineFixture::SetUp();
    NameTestLayers();
    physics::PhysicsWorld::For(E());
    ground = Create("Ground");
    ground->SetPosition({0, -0.5f, 0});
    ground->AddComponent<physics::BoxCollider>()->size = {60, 1, 60};
  }

  // A puppet whose feet are at `feet`, built at once.
  puppet::PuppetBuilder* MakePuppet(engine::Vec3 feet, const char* skeleton = "humanoid", const char* name = "Puppet") {
    engine::Object* o = Create(name);
    o->SetPosition(feet);
    o->SetActive(false);  // fields first, then creation builds
    auto* b = o->AddComponent<puppet::PuppetBuilder>();
    b->skeleton = skeleton;
    o->SetActive(true);
    return b;
  }

  static float HeadHeight(const puppet::PuppetBuilder* p) { return p->Bone("head")->position().y; }
  static engine::Vec3 Pelvis(const puppet::PuppetBuilder* p) { return p->Bone("pelvis")->position(); }
  // Fastest bone's speed right now.
  static float MaxSpeed(const puppet::PuppetBuilder* p) {
    float m = 0;
    for (engine::Object* b : p->Bones()) m = std::max(m, b->GetComponent<physics::Rigidbody>()->velocity().Length());
    return m;
  }
  // Steps `seconds` and returns the lowest head height seen (and the highest in `maxOut`).
  float RunTracking(const puppet::PuppetBuilder* p, float seconds, float* maxOut = nullptr) {
    float lo = 1e9f, hi = -1e9f;
    int frames = int(std::lround(seconds / engine::Time::kFixedDelta));
    for (int i = 0; i < frames; ++i) {
      Frames(1);
      lo = std::min(lo, HeadHeight(p));
      hi = std::max(hi, HeadHeight(p));
    }
    if (maxOut) *maxOut = hi;
    return lo;
  }

  engine::Object* ground = nullptr;
};

}  // namespace testing_support
