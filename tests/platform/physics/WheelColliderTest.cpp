// A car of a body and four wheels: drives, brakes and steers.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/physics/WheelCollider.h"
#include "support/PhysicsFixture.h"

using engine::Vec3;
using physics::WheelCollider;

namespace {

class WheelColliderTest : public testing_support::PhysicsFixture {
 protected:
  std::vector<WheelCollider*> wheels;
  physics::Rigidbody* car = nullptr;
  void SetUp() override {
    PhysicsFixture::SetUp();
    Floor(400);
    engine::Object* o = Create("Car");
    o->SetPosition({0, 0.9f, 0});
    o->AddComponent<physics::BoxCollider>()->size = {1.8f, 0.5f, 4};
    car = o->AddComponent<physics::Rigidbody>();
    car->mass = 1000;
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
  EXPECT_NEAR(car->position().y, 0.35f + 0.3f - x + 0.2f, 0.03f) << bodyBottom;
}

TEST_F(WheelColliderTest, AcceleratesWithMotorTorqueAndStopsUnderBrakeTorque) {
  for (auto* w : wheels) w->motorTorque = 400;
  Steps(100);
  // 4 wheels × 400 N m / 0.35 m on 1000 kg: 4.57 m/s², about 9 m/s after 2 s.
  float a = 4 * 400 / 0.35f / 1000;
  EXPECT_NEAR(ForwardSpeed(), a * 2, a * 2 * 0.15f);
  EXPECT_GT(wheels[0]->rpm(), 100);
  for (auto* w : wheels) {
    w->motorTorque = 0;
    w->brakeTorque = 2000;
  }
  Steps(150);
  EXPECT_NEAR(ForwardSpeed(), 0, 0.05f);
  EXPECT_NEAR(car->velocity().Length(), 0, 0.1f);
}

TEST_F(WheelColliderTest, SteeringTurnsTheCar) {
  for (int i = 0; i < 4; ++i) {
    wheels[std::size_t(i)]->motorTorque = 300;
    if (i < 2) wheels[std::size_t(i)]->steerAngle = 20;
  }
  Steps(150);
  Vec3 f = car->object().forward();
  EXPECT_GT(f.x, 0.2f) << "a positive steer angle turns toward +x (clockwise seen from above)";
  EXPECT_GT(ForwardSpeed(), 2);
}

}  // namespace
