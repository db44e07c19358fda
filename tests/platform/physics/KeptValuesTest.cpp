// What the world keeps from one step to the next (the wheels on each body, ...)
// must never go stale: a scene run with the kept values must give, bit for bit,
// the poses of a run that works everything out again in every step, whatever
// the game changes between the steps.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/physics/ConfigurableJoint.h"
#include "platform/physics/WheelCollider.h"
#include "platform/physics/WorldImpl.h"
#include "support/PhysicsFixture.h"

using engine::Object;
using engine::Quat;
using engine::Vec3;
using physics::ConfigurableJoint;
using physics::Rigidbody;
using physics::WheelCollider;

namespace {

class KeptValuesTest : public testing_support::PhysicsFixture {
 protected:
  void TearDown() override {
    physics::WorldImpl::recomputeEveryStep = false;
    PhysicsFixture::TearDown();
  }
  // A new engine (and so a new world) that keeps its values between steps, or
  // works them out again in every step.
  void Fresh(bool recompute) {
    engine_.reset();
    engine::Services::Current().Clear();
    physics::WorldImpl::recomputeEveryStep = recompute;
    engine_ = std::make_unique<engine::Engine>(Config());
    testing_support::NameTestLayers();
  }
  // The world poses of `objects`, as bits, appended to `out`.
  static void Record(const std::vector<Object*>& objects, std::vector<std::uint32_t>& out) {
    for (Object* o : objects) {
      Vec3 p = o->position();
      Quat r = o->rotation();
      for (float f : {p.x, p.y, p.z, r.x, r.y, r.z, r.w}) out.push_back(std::bit_cast<std::uint32_t>(f));
    }
  }
  // Runs `play` both ways and compares the records step by step.
  static void ExpectSameBothWays(const std::function<std::vector<std::uint32_t>(bool)>& play,
                                 std::size_t valuesPerStep) {
    std::vector<std::uint32_t> kept = play(false);
    std::vector<std::uint32_t> fresh = play(true);
    ASSERT_EQ(kept.size(), fresh.size());
    for (std::size_t i = 0; i < kept.size(); ++i)
      if (kept[i] != fresh[i]) {
        ADD_FAILURE() << "first difference after step " << i / valuesPerStep + 1 << ", value " << i % valuesPerStep;
        return;
      }
  }
};

// A body with four wheels, driving in a curve so that the wheels' shares of
// the body's mass matter (braking and sideways grip are worked out from them).
struct Car {
  Rigidbody* body = nullptr;
  std::vector<WheelCollider*> wheels;
};

Car MakeCar(const std::function<Object*(const char*, Object*)>& create, Vec3 at) {
  Car car;
  Object* o = create("Car", nullptr);
  o->SetPosition(at);
  o->AddComponent<physics::BoxCollider>()->size = {1.8f, 0.5f, 4};
  car.body = o->AddComponent<Rigidbody>();
  car.body->mass = 1000;
  for (Vec3 p :
       {Vec3{-0.9f, -0.2f, 1.5f}, Vec3{0.9f, -0.2f, 1.5f}, Vec3{-0.9f, -0.2f, -1.5f}, Vec3{0.9f, -0.2f, -1.5f}}) {
    Object* w = create("Wheel", o);
    w->SetLocalPosition(p);
    auto* wc = w->AddComponent<WheelCollider>();
    wc->radius = 0.35f;
    wc->motorTorque = 300;
    wc->steerAngle = p.z > 0 ? 15.0f : 0.0f;
    car.wheels.push_back(wc);
  }
  return car;
}

TEST_F(KeptValuesTest, WheelCountsFollowWheelsAddedRemovedMovedAndSwitched) {
  struct Row {
    int step;
    const char* why;
    void (*apply)(Car& a, Car& b, engine::Engine& e);
  };
  static const Row rows[] = {
      {20, "a wheel disabled: the body has three",
       [](Car& a, Car&, engine::Engine&) { a.wheels[0]->SetEnabled(false); }},
      {35, "and enabled again", [](Car& a, Car&, engine::Engine&) { a.wheels[0]->SetEnabled(true); }},
      {50, "a wheel's object deactivated",
       [](Car& a, Car&, engine::Engine&) { a.wheels[1]->object().SetActive(false); }},
      {65, "a wheel moved from one car to the other",
       [](Car& a, Car& b, engine::Engine&) { b.wheels[2]->object().SetParent(&a.body->object()); }},
      {80, "a wheel destroyed", [](Car&, Car& b, engine::Engine& e) { e.Destroy(&b.wheels[3]->object()); }},
      {95, "a wheel added",
       [](Car&, Car& b, engine::Engine&) {
         auto* wc = b.body->object().AddComponent<WheelCollider>();
         wc->radius = 0.35f;
       }},
      {110, "the braking car's wheels braking hard",
       [](Car&, Car& b, engine::Engine&) {
         for (WheelCollider* w : b.body->object().GetComponentsInChildren<WheelCollider>()) w->brakeTorque = 3000;
       }},
  };
  constexpr int kSteps = 140;
  auto play = [this](bool recompute) {
    Fresh(recompute);
    Floor(400);
    auto create = [this](const char* name, Object* parent) { return Create(name, parent); };
    Car a = MakeCar(create, {0, 0.9f, 0});
    Car b = MakeCar(create, {12, 0.9f, 0});
    std::vector<Object*> watched = {&a.body->object(), &b.body->object()};
    std::vector<std::uint32_t> out;
    for (int step = 0; step < kSteps; ++step) {
      for (const Row& r : rows)
        if (r.step == step) r.apply(a, b, E());
      Steps(1);
      Record(watched, out);
    }
    return out;
  };
  ExpectSameBothWays(play, 14);
}

// Two boxes hanging one below the other from driven joints; each write below
// must reach the constraint in the step after it.
TEST_F(KeptValuesTest, JointSettingsWrittenBetweenStepsReachTheConstraint) {
  using M = physics::ConfigurableJointMotion;
  struct Row {
    int step;
    const char* why;
    void (*apply)(ConfigurableJoint& j);
  };
  static const Row rows[] = {
      {10, "a new target rotation", [](ConfigurableJoint& j) { j.targetRotation = Quat::Euler(20, 0, -30); }},
      {20, "a stiffer drive", [](ConfigurableJoint& j) { j.angularYZDrive.positionSpring = 900; }},
      {30, "a target angular velocity",
       [](ConfigurableJoint& j) {
         j.targetAngularVelocity = {0, 0, 2};
       }},
      {40, "a capped drive force", [](ConfigurableJoint& j) { j.angularYZDrive.maximumForce = 5; }},
      {50, "slerp mode", [](ConfigurableJoint& j) { j.rotationDriveMode = physics::RotationDriveMode::Slerp; }},
      {60, "the slerp drive given a spring", [](ConfigurableJoint& j) { j.slerpDrive.positionSpring = 300; }},
      {70, "a tighter limit", [](ConfigurableJoint& j) { j.angularZLimit.limit = 5; }},
      {80, "a limited axis freed", [](ConfigurableJoint& j) { j.angularZMotion = M::Free; }},
      {90, "a linear axis freed and driven",
       [](ConfigurableJoint& j) {
         j.xMotion = M::Free;
         j.xDrive.positionSpring = 200;
         j.targetPosition = {0.3f, 0, 0};
       }},
      {100, "a target linear velocity",
       [](ConfigurableJoint& j) {
         j.xDrive.positionDamper = 10;
         j.targetVelocity = {1, 0, 0};
       }},
      {120, "the angular x limits moved",
       [](ConfigurableJoint& j) {
         j.angularXMotion = M::Limited;
         j.lowAngularXLimit.limit = -10;
         j.highAngularXLimit.limit = 15;
       }},
  };
  constexpr int kSteps = 140;
  auto play = [this](bool recompute) {
    Fresh(recompute);
    std::vector<ConfigurableJoint*> joints;
    Rigidbody* upper = Box("Upper", {0, 5, 0}, {0.3f, 0.6f, 0.3f});
    Rigidbody* lower = Box("Lower", {0, 4.2f, 0}, {0.3f, 0.6f, 0.3f});
    lower->AddTorque({0, 3, 5}, physics::ForceMode::Impulse);
    for (Rigidbody* rb : {upper, lower}) {
      auto* j = rb->object().AddComponent<ConfigurableJoint>();
      if (rb == lower) {
        j->connectedBody = upper;
        j->anchor = {0, 0.4f, 0};
      } else {
        j->anchor = {0, 0.3f, 0};
      }
      j->xMotion = j->yMotion = j->zMotion = M::Locked;
      j->angularZMotion = M::Limited;
      j->angularZLimit.limit = 40;
      j->angularXDrive.positionSpring = 100;
      j->angularYZDrive.positionSpring = 100;
      j->angularYZDrive.positionDamper = 5;
      joints.push_back(j);
    }
    std::vector<Object*> watched = {&upper->object(), &lower->object()};
    std::vector<std::uint32_t> out;
    for (int step = 0; step < kSteps; ++step) {
      for (const Row& r : rows)
        if (r.step == step)
          for (ConfigurableJoint* j : joints) r.apply(*j);
      Steps(1);
      Record(watched, out);
    }
    return out;
  };
  ExpectSameBothWays(play, 14);
}

// Balls resting on static boxes that the game moves, switches and turns into
// parts of bodies; only colliders of their own are pushed by the world, so each
// change of who has one must reach that list.
TEST_F(KeptValuesTest, StaticCollidersMovedByTheGameFollowWhoHasACollisionObject) {
  struct Scene {
    std::vector<Object*> shelves;
    std::vector<Rigidbody*> balls;
  };
  struct Row {
    int step;
    const char* why;
    void (*apply)(Scene& s);
  };
  static const Row rows[] = {
      {10, "a shelf's collider disabled",
       [](Scene& s) { s.shelves[0]->GetComponent<physics::BoxCollider>()->SetEnabled(false); }},
      {20, "and enabled again", [](Scene& s) { s.shelves[0]->GetComponent<physics::BoxCollider>()->SetEnabled(true); }},
      {30, "a shelf made a body", [](Scene& s) { s.shelves[1]->AddComponent<Rigidbody>()->isKinematic = true; }},
      {40, "and static again", [](Scene& s) { s.shelves[1]->GetComponent<Rigidbody>()->SetEnabled(false); }},
      {50, "a shelf on another layer", [](Scene& s) { s.shelves[2]->SetLayer(9); }},
      {60, "a shelf made a trigger",
       [](Scene& s) {
         auto* box = s.shelves[3]->GetComponent<physics::BoxCollider>();
         box->isTrigger = true;
         box->Refresh();
       }},
      {70, "a shelf's object deactivated", [](Scene& s) { s.shelves[4]->SetActive(false); }},
  };
  constexpr int kSteps = 100;
  auto play = [this](bool recompute) {
    Fresh(recompute);
    Scene s;
    std::vector<Object*> watched;
    for (int i = 0; i < 5; ++i) {
      Object* shelf = Create("Shelf");
      shelf->SetPosition({3.0f * float(i), 1, 0});
      shelf->AddComponent<physics::BoxCollider>()->size = {2, 0.2f, 2};
      s.shelves.push_back(shelf);
      s.balls.push_back(Ball("Ball", {3.0f * float(i), 1.3f, 0}, 0.2f));
      watched.push_back(&s.balls.back()->object());
    }
    std::vector<std::uint32_t> out;
    for (int step = 0; step < kSteps; ++step) {
      for (const Row& r : rows)
        if (r.step == step) r.apply(s);
      // The shelves tilt a little every step, carrying the balls.
      for (Object* shelf : s.shelves) shelf->SetRotation(Quat::Euler(0, 0, 0.2f * float(step)));
      Steps(1);
      Record(watched, out);
    }
    return out;
  };
  ExpectSameBothWays(play, 35);
}

}  // namespace
