// Rigid bodies: drag, forces, explosions, kinematic bodies, fast bodies and determinism.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/physics/Rigidbody.h"
#include "support/PhysicsFixture.h"

using engine::Vec3;
using physics::ForceMode;
using physics::Rigidbody;

namespace {

// Checks body motion against values worked out by hand for a 0.02 s step, then checks that whole
// runs repeat exactly. A typical test creates bodies through the fixture, sets fields or applies
// forces, steps the world and reads velocity or position back. Table rows share one world, so they
// are spread out or destroyed to keep them from touching. The determinism test instead builds its
// own engines, one after the other, and compares their final poses as raw bytes.
class BodiesTest : public testing_support::PhysicsFixture {};

// Adds an upward force every physics step.
class Lifter : public engine::Component {
 public:
  Vec3 force;
  // Forces last for one step only, so holding a body up means adding the force again in each one.
  // The object must also carry a Rigidbody, which is looked up here on every call.
  void FixedUpdate() override { GetComponent<Rigidbody>()->AddForce(force, ForceMode::Force); }
};

TEST_F(BodiesTest, DragScalesVelocityByOneOverOnePlusDragDtEachStep) {
  struct Row {
    float drag;
    int steps;
    const char* why;
  } rows[] = {
      {1, 50, "drag 1 over 1 s"},
      {5, 25, "strong drag over half a second"},
      {0, 50, "no drag keeps the velocity"},
  };
  for (const Row& r : rows) {
    Rigidbody* rb = Ball(r.why, {0, 0, 0});
    rb->useGravity = false;
    rb->drag = r.drag;
    rb->SetVelocity({10, 0, 0});
    Steps(r.steps);
    // Drag divides the velocity by 1 + drag × dt in each step. For drag 1 over 50 steps that gives
    // 10 / 1.02^50, about 3.715, while a continuous decay would give 3.679. The 0.1% tolerance is
    // tight enough to tell the two apart.
    double expected = 10.0 * std::pow(1.0 / (1.0 + r.drag * 0.02), r.steps);
    EXPECT_NEAR(rb->velocity().x, expected, expected * 1e-3 + 1e-5) << r.why;
    // All the balls run along the same line, and the dragless one covers 10 m, so an earlier ball
    // left behind could be hit.
    E().Destroy(&rb->object());
    Steps(1);
  }
}

TEST_F(BodiesTest, ContinuousForceOfWeightUpwardHoldsABodyStill) {
  Rigidbody* rb = Ball("Held", {0, 3, 0}, 0.2f, 2.5f);
  // 2.5 kg × 9.81 is about 24.5 N, exactly the weight, so the net force is zero.
  rb->object().AddComponent<Lifter>()->force = {0, 2.5f * 9.81f, 0};
  Steps(100);
  EXPECT_NEAR(rb->velocity().Length(), 0, 1e-3);
  EXPECT_NEAR(rb->position().y, 3, 1e-3);

  // Without the lift the same body falls g·t in the same time.
  Rigidbody* free = Ball("Free", {5, 30, 0}, 0.2f, 2.5f);
  Steps(50);
  EXPECT_NEAR(free->velocity().y, -9.81f * 1.0f, 0.05f);
}

TEST_F(BodiesTest, ForceModesChangeVelocityAsTheirDefinitions) {
  struct Row {
    ForceMode mode;
    float mass;
    float expected;  // velocity after one step for an input of 10 along x
    const char* why;
  } rows[] = {
      {ForceMode::Force, 2, 10 * 0.02f / 2, "force: F dt / m"},
      {ForceMode::Acceleration, 2, 10 * 0.02f, "acceleration: a dt"},
      {ForceMode::Impulse, 2, 10.0f / 2, "impulse: J / m"},
      {ForceMode::VelocityChange, 2, 10, "velocity change: dv"},
  };
  float x = 0;
  for (const Row& r : rows) {
    Rigidbody* rb = Ball(r.why, {x, 0, 0}, 0.1f, r.mass);
    x += 3;
    rb->useGravity = false;
    rb->AddForce({10, 0, 0}, r.mode);
    Steps(1);
    // A mass of 2 separates the modes that divide by mass from those that do not: 0.1, 0.2, 5 and
    // 10 m/s. With a mass of 1, Force and Acceleration would look the same.
    EXPECT_NEAR(rb->velocity().x, r.expected, 1e-4) << r.why;
    Steps(1);  // forces are cleared after the step that used them
    EXPECT_NEAR(rb->velocity().x, r.expected, 1e-4) << r.why;
  }
}

TEST_F(BodiesTest, ExplosionFadesWithDistanceAndStopsAtTheRadius) {
  struct Row {
    float distance;
    float upwards;
    const char* why;
  } rows[] = {
      {5, 0, "half the radius: half the strength"},
      {2.5f, 0, "a quarter of the radius: three quarters"},
      {12, 0, "beyond the radius: nothing"},
      {5, 2, "upward modifier tilts the push upward"},
  };
  const float strength = 4, radius = 10, mass = 1;
  float z = 0;
  for (const Row& r : rows) {
    Rigidbody* rb = Ball(r.why, {r.distance, 0, z}, 0.1f, mass);
    rb->useGravity = false;
    rb->AddExplosionForce(strength, {0, 0, z}, radius, r.upwards, ForceMode::Impulse);
    // Rows lie 30 m apart, three times the radius, so a blast cannot reach an earlier ball.
    z += 30;
    // Read with no step in between: an impulse must show in the velocity at once.
    Vec3 v = rb->velocity();
    float fade = r.distance > radius ? 0 : 1 - r.distance / radius;
    // The modifier bends only the direction; the fade still uses the plain distance. For distance
    // 5 and upwards 2 the speed stays 4 × 0.5 = 2, split into about 1.86 along x and 0.74 along y.
    Vec3 dir = Vec3{r.distance, r.upwards, 0}.Normalized();
    Vec3 expected = dir * (strength * fade / mass);
    EXPECT_NEAR(v.x, expected.x, 1e-4) << r.why;
    EXPECT_NEAR(v.y, expected.y, 1e-4) << r.why;
  }
}

TEST_F(BodiesTest, KinematicBodyIgnoresForcesAndGravity) {
  Rigidbody* rb = Ball("Kinematic", {0, 2, 0});
  rb->isKinematic = true;
  Steps(1);
  rb->AddForce({1000, 0, 0});
  rb->AddForce({0, 50, 0}, ForceMode::Impulse);
  rb->AddExplosionForce(100, {1, 2, 0}, 5, 0, ForceMode::Impulse);
  Steps(50);
  EXPECT_EQ(rb->position(), (Vec3{0, 2, 0}));
  EXPECT_NEAR(rb->velocity().Length(), 0, 1e-6);

  // Turning kinematic off lets gravity act again.
  rb->isKinematic = false;
  Steps(10);
  // Ten steps of gravity give about -1.96 m/s, well past the bound.
  EXPECT_LT(rb->velocity().y, -1.0f);
}

TEST_F(BodiesTest, KinematicBodyMovedByGameCodePushesADynamicBody) {
  Rigidbody* pusher = Box("Pusher", {-2, 0.5f, 0}, {1, 1, 1});
  pusher->isKinematic = true;
  Floor();
  Rigidbody* box = Box("Pushed", {0, 0.5f, 0}, {1, 1, 1});
  Steps(10);
  for (int i = 0; i < 50; ++i) {
    // 4 cm per step for 50 steps moves the pusher 2 m. Its front face meets the box after 1 m, so
    // the box should be carried about 1 m.
    pusher->MovePosition(pusher->position() + Vec3{0.04f, 0, 0});
    Steps(1);
  }
  EXPECT_GT(box->position().x, 0.5f);
}

TEST_F(BodiesTest, FastSmallSphereDoesNotTunnelThroughAThinWallWithContinuousDetection) {
  struct Row {
    physics::CollisionDetectionMode mode;
    bool stopped;
    const char* why;
  } rows[] = {
      {physics::CollisionDetectionMode::Continuous, true, "swept: stops at the wall"},
      {physics::CollisionDetectionMode::Discrete, false, "discrete: 2 m per step skips a 5 cm wall"},
  };
  float z = 0;
  for (const Row& r : rows) {
    engine::Object* wall = Create("Wall");
    wall->SetPosition({0, 0, z});
    wall->AddComponent<physics::BoxCollider>()->size = {0.05f, 2, 2};
    // The start is chosen so that the discrete samples miss the wall: at 2 m per step the centre
    // lands on -1.03 and then 0.97, while touching needs it within 0.075 of zero.
    Rigidbody* ball = Ball(r.why, {-5.03f, 0, z}, 0.05f);
    ball->useGravity = false;
    ball->collisionDetectionMode = r.mode;
    ball->SetVelocity({100, 0, 0});
    Steps(20);
    EXPECT_EQ(ball->position().x < 0, r.stopped) << r.why << " x=" << ball->position().x;
    z += 10;
  }
}

TEST_F(BodiesTest, CentreOfMassDefaultsToTheCollidersAndCanBeMoved) {
  engine::Object* o = Create("Car");
  o->SetPosition({0, 5, 0});
  auto* box = o->AddComponent<physics::BoxCollider>();
  box->size = {2, 1, 4};
  box->center = {0, 1, 0};
  auto* rb = o->AddComponent<Rigidbody>();
  rb->useGravity = false;
  EXPECT_NEAR(rb->centerOfMass().y, 1, 1e-5);
  rb->SetCenterOfMass({0, -1, 0});
  // The centre of mass is local to the object: height 5 plus -1 gives 4.
  EXPECT_NEAR(rb->worldCenterOfMass().y, 4, 1e-5);
  Steps(5);
  // The object stays where it is; only the body's balance point moved.
  EXPECT_NEAR(o->position().y, 5, 1e-4);
  // After stepping, the value set by hand must not have been replaced by the collider default.
  EXPECT_NEAR(rb->centerOfMass().y, -1, 1e-5);
}

std::vector<float> RunPile() {
  engine::EngineConfig c;
  c.frameDelta = 0.02f;
  engine::Engine e(c);
  engine::Object* floor = e.CreateObject("Floor");
  floor->SetPosition({0, -0.5f, 0});
  floor->AddComponent<physics::BoxCollider>()->size = {40, 1, 40};
  std::vector<Rigidbody*> bodies;
  for (int i = 0; i < 12; ++i) {
    engine::Object* o = e.CreateObject("Body" + std::to_string(i));
    // The small uneven offsets and the turns below make bodies land off centre and tumble, which
    // gives the solver varied contacts to repeat.
    o->SetPosition({0.13f * float(i % 3), 0.6f + 1.1f * float(i), 0.07f * float(i % 4)});
    o->SetRotation(engine::Quat::Euler(float(i) * 17, float(i) * 5, 0));
    if (i % 2) o->AddComponent<physics::BoxCollider>()->size = {1, 0.5f, 0.8f};
    else o->AddComponent<physics::SphereCollider>()->radius = 0.4f;
    bodies.push_back(o->AddComponent<Rigidbody>());
  }
  e.RunFrames(200);
  // The poses are copied out as plain floats because the bodies belong to the local engine and end
  // with it.
  std::vector<float> out;
  for (Rigidbody* b : bodies) {
    Vec3 p = b->position();
    engine::Quat q = b->rotation();
    out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
  }
  return out;
}

TEST_F(BodiesTest, SameSceneGivesBitIdenticalTransforms) {
  // Drops the fixture's engine first, so the two runs do not share the process with another live
  // world.
  engine_.reset();
  std::vector<float> a = RunPile();
  std::vector<float> b = RunPile();
  ASSERT_EQ(a.size(), b.size());
  // A byte comparison is stricter than comparing floats: even 0.0 and -0.0 would differ. The size
  // check above keeps it within both buffers.
  EXPECT_EQ(0, std::memcmp(a.data(), b.data(), a.size() * sizeof(float)));
  // The pile really moved (the comparison is not of untouched start poses).
  EXPECT_LT(a[1 + 7 * 11], 0.6f + 1.1f * 11 - 1);
}

}  // namespace
