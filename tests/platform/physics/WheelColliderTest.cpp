// A car of a body and four wheels: drives, brakes and steers.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/physics/WheelCollider.h"
#include "support/PhysicsFixture.h"

using engine::Vec3;
using physics::WheelCollider;

namespace {

// Drives a 1000 kg car on four wheels over a flat floor and compares its rest height, speed and
// heading with values worked out by hand. The set-up builds the car and lets it settle for 100
// steps, so each test starts from rest on compressed springs. Tests then write torques and steer
// angles to the wheels, step the world and read the body's motion. A second group of tests checks
// which body a wheel acts on.
class WheelColliderTest : public testing_support::PhysicsFixture {
 protected:
  std::vector<WheelCollider*> wheels;
  physics::Rigidbody* car = nullptr;
  void SetUp() override {
    PhysicsFixture::SetUp();
    Floor(400);
    engine::Object* o = Create("Car");
    // Starts slightly above the rest height, so the car drops onto its springs.
    o->SetPosition({0, 0.9f, 0});
    o->AddComponent<physics::BoxCollider>()->size = {1.8f, 0.5f, 4};
    car = o->AddComponent<physics::Rigidbody>();
    car->mass = 1000;
    // The two front wheels, at z = 1.5, come first; the steering test relies on this order.
    for (Vec3 p :
         {Vec3{-0.9f, -0.2f, 1.5f}, Vec3{0.9f, -0.2f, 1.5f}, Vec3{-0.9f, -0.2f, -1.5f}, Vec3{0.9f, -0.2f, -1.5f}}) {
      engine::Object* w = Create("Wheel", o);
      w->SetLocalPosition(p);
      auto* wc = w->AddComponent<WheelCollider>();
      wc->radius = 0.35f;
      wheels.push_back(wc);
    }
    Steps(100);  // settle on the suspension
  }
  // Signed speed along the car's own nose: negative when rolling back, and without any sideways
  // slip.
  float ForwardSpeed() { return Dot(car->velocity(), car->object().forward()); }
};

TEST_F(WheelColliderTest, RestsOnItsSuspension) {
  EXPECT_NEAR(car->velocity().Length(), 0, 0.05f);
  for (auto* w : wheels) {
    EXPECT_TRUE(w->isGrounded());
    Vec3 p;
    engine::Quat q;
    w->GetWorldPose(p, q);
    EXPECT_NEAR(p.y, 0.35f, 0.03f) << "wheel centre one radius above the ground";
  }
  // Compression carries the weight: 4 k x = m g.
  float x = 1000 * 9.81f / (4 * 35000.0f);
  float bodyBottom = car->position().y - 0.25f;
  // Wheel radius, plus the spring's 0.3 m less its compression, plus the 0.2 m from the wheel
  // mount up to the car's origin: about 0.78.
  EXPECT_NEAR(car->position().y, 0.35f + 0.3f - x + 0.2f, 0.03f) << bodyBottom;
}

TEST_F(WheelColliderTest, AcceleratesWithMotorTorqueAndStopsUnderBrakeTorque) {
  for (auto* w : wheels) w->motorTorque = 400;
  Steps(100);
  // 4 wheels × 400 N m / 0.35 m on 1000 kg: 4.57 m/s², about 9 m/s after 2 s.
  float a = 4 * 400 / 0.35f / 1000;
  // About 9.14 m/s, with 15% allowed either way.
  EXPECT_NEAR(ForwardSpeed(), a * 2, a * 2 * 0.15f);
  EXPECT_GT(wheels[0]->rpm(), 100);
  for (auto* w : wheels) {
    w->motorTorque = 0;
    w->brakeTorque = 2000;
  }
  Steps(150);
  // Near zero in both directions: the brakes must hold the car, not push it backwards.
  EXPECT_NEAR(ForwardSpeed(), 0, 0.05f);
  EXPECT_NEAR(car->velocity().Length(), 0, 0.1f);
}

TEST_F(WheelColliderTest, SteeringTurnsTheCar) {
  for (int i = 0; i < 4; ++i) {
    wheels[std::size_t(i)]->motorTorque = 300;
    // Only the front pair steers; all four drive.
    if (i < 2) wheels[std::size_t(i)]->steerAngle = 20;
  }
  Steps(150);
  Vec3 f = car->object().forward();
  // The car starts facing +z with f.x = 0; 0.2 means it has turned by more than about 11.5
  // degrees.
  EXPECT_GT(f.x, 0.2f) << "a positive steer angle turns toward +x (clockwise seen from above)";
  EXPECT_GT(ForwardSpeed(), 2);
}

// The wheel remembers the body it acts on between changes of the hierarchy;
// each change below happens after the body was asked for once, and the next
// answer must follow it.
class WheelBodyTest : public testing_support::PhysicsFixture {};

TEST_F(WheelBodyTest, AttachedBodyFollowsEveryChangeAfterItWasAsked) {
  struct Car {
    physics::Rigidbody* body;
    physics::Rigidbody* other;  // a second body elsewhere
    WheelCollider* wheel;
  };
  struct Row {
    const char* why;
    std::function<physics::Rigidbody*(engine::Engine&, Car&)> change;  // returns the body expected afterwards
  };
  const Row rows[] = {
      {"the car's body is removed",
       [](engine::Engine& e, Car& c) {
         // Only the body component is destroyed, not the car's object. The frame run lets the
         // removal take effect before the wheel is asked again.
         e.Destroy(c.body);
         e.RunFrames(1);
         return static_cast<physics::Rigidbody*>(nullptr);
       }},
      {"the car's body is replaced by a new one",
       [](engine::Engine& e, Car& c) {
         // The object is fetched first, because the body pointer may not be used once the body is
         // destroyed.
         engine::Object& car = c.body->object();
         e.Destroy(c.body);
         e.RunFrames(1);
         return car.AddComponent<physics::Rigidbody>();
       }},
      {"the wheel moves to another body",
       [](engine::Engine&, Car& c) {
         c.wheel->object().SetParent(&c.other->object(), true);
         return c.other;
       }},
      {"the wheel is taken off the car",
       [](engine::Engine&, Car& c) {
         c.wheel->object().SetParent(nullptr, true);
         return static_cast<physics::Rigidbody*>(nullptr);
       }},
      {"a body is added on the wheel's own object",
       [](engine::Engine&, Car& c) { return c.wheel->object().AddComponent<physics::Rigidbody>(); }},
      {"a body on an object between the wheel and the car",
       [](engine::Engine& e, Car& c) {
         // The wheel must take the nearest body above it, so the axle's body wins over the car's.
         engine::Object* axle = e.CreateObject("Axle", &c.body->object());
         physics::Rigidbody* between = axle->AddComponent<physics::Rigidbody>();
         c.wheel->object().SetParent(axle, true);
         return between;
       }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    Car c;
    c.body = Box("Car", {0, 2, 0}, {1.8f, 0.5f, 4}, 1000);
    c.other = Box("Other", {10, 2, 0}, {1, 1, 1});
    engine::Object* w = Create("Wheel", &c.body->object());
    w->SetLocalPosition({0.9f, -0.2f, 1.5f});
    c.wheel = w->AddComponent<WheelCollider>();
    Steps(1);
    // This first question makes the wheel remember the car's body; without it the change below
    // would have nothing stale to expose.
    ASSERT_EQ(c.wheel->attachedRigidbody(), c.body);
    physics::Rigidbody* expected = r.change(E(), c);
    // Asked before any step, so the change of hierarchy itself must make the wheel forget its old
    // answer.
    EXPECT_EQ(c.wheel->attachedRigidbody(), expected);
    // The suspension reads the body in the next step, and the answer holds after it.
    Steps(1);
    EXPECT_EQ(c.wheel->attachedRigidbody(), expected);
  }
}

}  // namespace
