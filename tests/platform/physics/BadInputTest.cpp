// Bad input is refused with a log line naming the object, and the world steps on.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/Log.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/SpringJoint.h"
#include "support/PhysicsFixture.h"

using engine::Log;
using engine::Vec3;
using physics::Rigidbody;

namespace {

// Gives joints, colliders and bodies input the solver cannot use, then steps the world and looks
// at two things: the log text and how the bodies move. A refusal must name its object, so the row
// names and log strings have to match. Motion is checked as well, because a refused part must
// leave its body falling or resting normally.
class BadInputTest : public testing_support::PhysicsFixture {};

TEST_F(BadInputTest, JointConnectedToADestroyedBodyIsRefused) {
  Rigidbody* other = Ball("Other", {0, 5, 0});
  // Taken while the body lives and shared by both joints; after Destroy the dead body is reached
  // only through this reference, not through the raw pointer.
  engine::Ref<Rigidbody> ref(other);
  // Joint built while the other body lives, then the body is destroyed.
  Rigidbody* a = Ball("Hanging", {2, 5, 0});
  auto* early = a->object().AddComponent<physics::HingeJoint>();
  early->connectedBody = ref;
  Steps(2);
  E().Destroy(&other->object());
  Steps(2);
  EXPECT_TRUE(Log::Contains("Joint: refused, its connected body was destroyed on \"Hanging\""));
  // A joint given the dead body later is refused too.
  Rigidbody* b = Ball("Late", {4, 5, 0});
  auto* late = b->object().AddComponent<physics::SpringJoint>();
  late->connectedBody = ref;
  float y = b->position().y;
  std::uint64_t steps = World().stepCount();
  Steps(20);
  EXPECT_TRUE(Log::Contains("Joint: refused, its connected body was destroyed on \"Late\""));
  EXPECT_FALSE(late->active());
  EXPECT_EQ(World().stepCount(), steps + 20);
  // Twenty steps of 0.02 s are 0.4 s, a free fall of about 0.78 m, so half a metre is passed only
  // if the joint holds nothing.
  EXPECT_LT(b->position().y, y - 0.5f) << "the body falls freely";
}

TEST_F(BadInputTest, CollidersWithUnusableSizesAreRefused) {
  struct Row {
    const char* name;
    void (*make)(engine::Object*);
    const char* log;
  } rows[] = {
      {"Flat box",
       [](engine::Object* o) {
         o->AddComponent<physics::BoxCollider>()->size = {1, 0, 1};
       },
       "BoxCollider: refused a size that is not positive on every axis on \"Flat box\""},
      {"Inside-out box",
       [](engine::Object* o) {
         o->AddComponent<physics::BoxCollider>()->size = {-1, 1, 1};
       },
       "BoxCollider: refused a size that is not positive on every axis on \"Inside-out box\""},
      {"Negative ball", [](engine::Object* o) { o->AddComponent<physics::SphereCollider>()->radius = -0.5f; },
       "SphereCollider: refused a radius that is not positive on \"Negative ball\""},
      {"NaN capsule", [](engine::Object* o) { o->AddComponent<physics::CapsuleCollider>()->radius = NAN; },
       "CapsuleCollider: refused a radius or height that is not positive on \"NaN capsule\""},
  };
  Floor();
  std::vector<Rigidbody*> bodies;
  float x = 0;
  for (const Row& r : rows) {
    engine::Object* o = Create(r.name);
    o->SetPosition({x, 2, 0});
    // Two metres between rows keeps the bodies apart, so none can hold up another.
    x += 2;
    r.make(o);
    bodies.push_back(o->AddComponent<Rigidbody>());
  }
  Steps(30);
  // A count of exactly one over 30 steps means the refusal is not logged again on every step.
  for (const Row& r : rows) EXPECT_EQ(Log::Count(r.log), 1) << r.name;
  for (Rigidbody* b : bodies) EXPECT_LT(b->position().y, 2) << "a body without a usable shape still falls";
  EXPECT_TRUE(physics::Physics::OverlapSphere({0, 2, 0}, 0.3f).empty());
}

TEST_F(BadInputTest, NonFiniteForcesAreRefused) {
  Floor();
  Rigidbody* rb = Ball("Ball", {0, 0.1f, 0});
  Steps(5);
  rb->AddForce({NAN, 0, 0});
  rb->AddForce({0, INFINITY, 0}, physics::ForceMode::Impulse);
  // Only the AddForce refusal is matched by its text; this call and the explosion are judged by
  // the ball staying finite and at rest.
  rb->SetVelocity({NAN, NAN, NAN});
  rb->AddExplosionForce(NAN, {0, 0, 0}, 5);
  Steps(10);
  EXPECT_TRUE(Log::Contains("Rigidbody.AddForce: refused a force that is not finite on \"Ball\""));
  Vec3 p = rb->position();
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  EXPECT_NEAR(p.y, 0.1f, 0.02f);
  // Finite input still works afterwards.
  rb->AddForce({0, 5, 0}, physics::ForceMode::VelocityChange);
  Steps(1);
  // One step of gravity takes about 0.2 from the 5 m/s.
  EXPECT_GT(rb->velocity().y, 4);
}

}  // namespace
