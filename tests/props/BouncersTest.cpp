// Bouncing balls, homing balls and the explosion push, through the physics world.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/ParticleSystem.h"
#include "props/BallBouncer.h"
#include "props/BounceTowardPlayer.h"
#include "props/ExplosionPhysicsForce.h"
#include "props/ParticleSystemMultiplier.h"
#include "support/RagdollFixture.h"

using engine::Vec3;

namespace {

class BouncersTest : public testing_support::RagdollFixture {
 protected:
  // A weightless ball of radius 0.25, inactive so that its bouncer is set up before it is enabled.
  engine::Object* Ball(Vec3 at) {
    engine::Object* o = Create("Ball");
    // A component's start-up must not run before its fields are set, so each test activates the
    // ball only after filling in its bouncer.
    o->SetActive(false);
    o->SetPosition(at);
    o->AddComponent<physics::SphereCollider>()->radius = 0.25f;
    auto* body = o->AddComponent<physics::Rigidbody>();
    // Without gravity, only bounces can change the velocity, which lets the tests compare speeds
    // exactly.
    body->useGravity = false;
    // At 25 units per second and 0.02 s per step the ball moves 0.5 a step, as much as a wall is
    // thick, so checking only where each step ends could miss the wall.
    body->collisionDetectionMode = physics::CollisionDetectionMode::Continuous;
    return o;
  }
  static physics::Rigidbody* Body(engine::Object* o) { return o->GetComponent<physics::Rigidbody>(); }
  // A closed box of static walls around the origin: inner half sizes `hx`, `hy`, `hz`.
  void Arena(float hx, float hy, float hz) {
    const float t = 0.5f;
    // The centre lies half a thickness beyond the inner face: for hx = 4 it is at -4.25 and the
    // face at -4. The side walls are longer by 2 * t so that they overlap the floor, ceiling and
    // ends and leave no gap at the corners.
    Box("WallL", {-hx - t / 2, 0, 0}, {t, 2 * hy + 2 * t, 2 * hz + 2 * t}, "Default");
    Box("WallR", {hx + t / 2, 0, 0}, {t, 2 * hy + 2 * t, 2 * hz + 2 * t}, "Default");
    Box("Floor", {0, -hy - t / 2, 0}, {2 * hx, t, 2 * hz + 2 * t}, "Default");
    Box("Ceiling", {0, hy + t / 2, 0}, {2 * hx, t, 2 * hz + 2 * t}, "Default");
    Box("Back", {0, 0, hz + t / 2}, {2 * hx, 2 * hy, t}, "Default");
    Box("Front", {0, 0, -hz - t / 2}, {2 * hx, 2 * hy, t}, "Default");
  }
  // Steps until the ball's velocity turns away from `before` (a bounce), at most `maxSteps`.
  bool StepUntilBounce(engine::Object* ball, Vec3 before, int maxSteps = 200) {
    for (int i = 0; i < maxSteps; ++i) {
      Steps(1);
      // The product falls below half the squared speed once the ball turns by enough. For (12,
      // -16, 0) the limit is 200, and the mirrored (-12, -16, 0) gives -144 + 256 = 112, so even
      // this shallow turn counts. A false return means no bounce came within `maxSteps`.
      if (engine::Dot(Body(ball)->velocity(), before) < 0.5f * before.SqrLength()) return true;
    }
    return false;
  }
};

TEST_F(BouncersTest, BallLeavesAWallAtItsSpeedOrTheFloorSpeed) {
  struct Row {
    const char* why;
    Vec3 velocity;  // toward the wall at x = 3
    float speedOut;
  };
  // The speed out is the larger of the speed in and 10. The slanted rows have whole speeds: (8, 6)
  // is 10 long and (12, -16) is 20.
  const Row rows[] = {
      {"slow ball leaves at the floor speed", {3, 0, 0}, 10},
      {"fast ball keeps its speed", {25, 0, 0}, 25},
      {"a slanted hit mirrors the direction", {8, 6, 0}, 10},
      {"a fast slanted hit", {12, -16, 0}, 20},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    // The framework sets the fixture up once per test, so this rebuilds the world by hand for each
    // row and no ball or wall is left from the row before.
    TearDown();
    SetUp();
    // The near face is at 3.25 - 0.25 = 3. The wall is 40 high, so the slanted balls hit it well
    // away from its ends.
    Box("Wall", {3.25f, 0, 0}, {0.5f, 40, 4}, "Default");
    engine::Object* ball = Ball({0, 0, 0});
    ball->AddComponent<BallBouncer>()->initialVelocity = row.velocity;
    ball->SetActive(true);
    ASSERT_TRUE(StepUntilBounce(ball, row.velocity));
    const Vec3 v = Body(ball)->velocity();
    EXPECT_NEAR(v.Length(), row.speedOut, 0.05f);
    // The wall faces along x, so a mirror bounce flips x alone. The product of two unit vectors is
    // 1 only when they point the same way.
    const Vec3 mirrored = Vec3{-row.velocity.x, row.velocity.y, row.velocity.z}.Normalized();
    EXPECT_NEAR(engine::Dot(v.Normalized(), mirrored), 1, 1e-3) << "angle out equals angle in";
  }
}

TEST_F(BouncersTest, BallKeepsItsSpeedThroughManyBounces) {
  Arena(4, 3, 1);
  engine::Object* ball = Ball({0, 0, 0});
  // About 13.04 units per second, above the floor speed of 10, so no bounce should raise it.
  const Vec3 start{11, 7, 0};
  ball->AddComponent<BallBouncer>()->initialVelocity = start;
  ball->SetActive(true);
  int bounces = 0;
  Vec3 last = start;
  float slowest = start.Length(), fastest = start.Length();
  for (int i = 0; i < 500; ++i) {  // 10 s
    Steps(1);
    const Vec3 v = Body(ball)->velocity();
    // With 0.9 as the limit a bounce off any side counts. For (11, 7) the limit is 153, and
    // flipping y gives 121 - 49 = 72.
    if (engine::Dot(v, last) < 0.9f * last.SqrLength()) ++bounces;
    last = v;
    slowest = std::min(slowest, v.Length());
    fastest = std::max(fastest, v.Length());
  }
  // The centre has 7.5 free across and 5.5 up and down. In 10 s it covers 110 and 70 along them,
  // roughly 27 bounces, so 20 leaves room.
  EXPECT_GE(bounces, 20);
  EXPECT_NEAR(slowest, start.Length(), 0.05f);
  EXPECT_NEAR(fastest, start.Length(), 0.05f);
  EXPECT_NEAR(Body(ball)->velocity().z, 0, 1e-3) << "walls square to the motion keep it in its plane";
  EXPECT_LT(std::abs(ball->position().x), 4) << "still inside the arena";
  EXPECT_LT(std::abs(ball->position().y), 3);
}

TEST_F(BouncersTest, HomingBallBlendsTheMirrorAndTheTargetOffset) {
  struct Row {
    const char* why;
    float bias;
    float effectiveBias;
  };
  // `bias` is what the component is given and `effectiveBias` what it should act on, held within 0
  // to 1.
  const Row rows[] = {
      {"bias 0 bounces like a plain ball, at bounceVelocity", 0, 0},
      {"bias 1 flies along the full target offset", 1, 1},
      {"the default blends halfway", 0.5f, 0.5f},
      {"1.5 acts as 1", 1.5f, 1},
      {"-0.2 acts as 0", -0.2f, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    TearDown();
    SetUp();
    Box("Wall", {3.25f, 0, 0}, {0.5f, 40, 4}, "Default");
    engine::Object* target = Create("Target");
    target->SetPosition({-1, 4, 0});
    engine::Object* ball = Ball({0, 0, 0});
    auto* homing = ball->AddComponent<BounceTowardPlayer>();
    const Vec3 in{6, 2, 0};
    homing->initialVelocity = in;
    homing->playerTransform = target;
    homing->bias = row.bias;
    ball->SetActive(true);
    // Cleared once the ball is active, so that the count below covers only what the bounce logs.
    engine::Log::ClearLines();
    ASSERT_TRUE(StepUntilBounce(ball, in));
    const Vec3 r = Vec3{-in.x, in.y, 0}.Normalized();
    // This offset keeps its full length, while `r` has length 1. A higher bias therefore also
    // makes the ball faster when the target is far away.
    const Vec3 t = target->position() - ball->position();
    // The ball touches the wall near (2.75, 0.92), so `t` is about (-3.75, 3.08) and `r` about
    // (-0.95, 0.32). Halfway between them is about (-2.35, 1.70), which is then multiplied by
    // bounceVelocity.
    const Vec3 expected = (r + (t - r) * row.effectiveBias) * homing->bounceVelocity;
    const Vec3 v = Body(ball)->velocity();
    EXPECT_NEAR(v.x, expected.x, 0.05f);
    EXPECT_NEAR(v.y, expected.y, 0.05f);
    EXPECT_NEAR(v.z, expected.z, 0.05f);
    const auto& lines = engine::Log::Lines();
    // rfind from position 0 matches only at the start of a line. Exactly one such line means one
    // bounce was handled once.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const auto& l) { return l.text.rfind("Out Direction: (", 0) == 0; }),
              1);
  }
}

TEST_F(BouncersTest, HomingBallReachesAMovingTarget) {
  Arena(6, 4, 1);
  // A target gliding up and down the left half of the arena.
  engine::Object* target = Box("Target", {-3, 0, 0}, {0.6f, 0.6f, 0.6f}, "Default", 1, true);
  // Kinematic, so the ball cannot knock the target off its path and MovePosition alone moves it.
  Body(target)->isKinematic = true;
  engine::Object* ball = Ball({4, 0, 0});
  auto* homing = ball->AddComponent<BounceTowardPlayer>();
  homing->initialVelocity = {6, 5, 0};  // away from the target first
  homing->playerTransform = target;
  ball->SetActive(true);
  bool reached = false;
  for (int i = 0; i < 500 && !reached; ++i) {
    const float t = float(i) * 0.02f;
    // The new place is given before the step that carries it out, at 0.02 s per step. The target
    // swings 2.5 up and down about every 2.5 s.
    Body(target)->MovePosition({-3, 2.5f * std::sin(t * 2.5f), 0});
    Steps(1);
    // Half the target's width, the ball's radius and 0.1 to spare: centres closer than 0.65 count
    // as reached.
    reached = engine::Distance(ball->position(), target->position()) < 0.3f + 0.25f + 0.1f;
  }
  EXPECT_TRUE(reached) << "the ball homes in on where the target is at each bounce";
}

TEST_F(BouncersTest, ExplosionPushFadesWithDistanceAndScalesWithTheEffect) {
  struct Row {
    const char* why;
    float multiplier;
    float distance;  // of the body from the explosion, along +x
  };
  // The force fades in a straight line to nothing at 10 times the multiplier. At 5 of 10 half is
  // left, and at 12 of 20 it is 1 - 0.6 = 0.4.
  const Row rows[] = {
      {"close by: nearly the full strength", 1, 1},
      {"halfway out: half the strength", 1, 5},
      {"near the edge: a nudge", 1, 9},
      {"beyond the radius of 10: nothing", 1, 12},
      {"twice the effect: twice the strength", 2, 5},
      {"twice the effect reaches 20", 2, 12},
      {"but not beyond", 2, 21},
  };
  constexpr float kMass = 2;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    TearDown();
    SetUp();
    engine::Object* body = Box("Crate", {row.distance, 0, 0}, {0.4f, 0.4f, 0.4f}, "HitObject", kMass, true);
    engine::Object* effect = Create("Blast");
    // The effect stays inactive until its multiplier and its list are filled in, as both are used
    // once it starts.
    effect->SetActive(false);
    auto* particles = effect->AddComponent<render::ParticleSystem>();
    effect->AddComponent<ParticleSystemMultiplier>()->multiplier = row.multiplier;
    auto* blast = effect->AddComponent<ExplosionPhysicsForce>();
    blast->rigidbodies = {Body(body)};
    Steps(1);
    effect->SetActive(true);
    Steps(1);
    EXPECT_EQ(Body(body)->velocity(), Vec3{}) << "the push waits one frame";
    EXPECT_FLOAT_EQ(particles->startSizeMultiplier, row.multiplier);
    EXPECT_FLOAT_EQ(particles->startSpeedMultiplier, row.multiplier);
    // Lifetime grows by only half as much as size and speed: a multiplier of 2 gives (2 + 1) / 2 =
    // 1.5.
    EXPECT_FLOAT_EQ(particles->startLifetimeMultiplier, (row.multiplier + 1) / 2);
    Steps(2);
    const float radius = 10 * row.multiplier;
    // Held at 0, since at 21 of 20 the fade would come out as -0.05 and pull the body inward.
    const float fade = std::max(0.0f, 1 - row.distance / radius);
    // The push is a single impulse, so the change of speed is the impulse divided by the mass.
    const float speed = row.multiplier * blast->explosionForce * fade / kMass;
    // Away from a point `multiplier` below the centre: outward and a little up.
    const Vec3 dir = Vec3{row.distance, row.multiplier, 0}.Normalized();
    const Vec3 v = Body(body)->velocity();
    EXPECT_NEAR(v.x, dir.x * speed, 1e-3);
    EXPECT_NEAR(v.y, dir.y * speed, 1e-3);
    // A force applied at every step would keep raising the speed over these 25 steps.
    Steps(25);
    EXPECT_NEAR(Body(body)->velocity().x, v.x, 1e-4) << "it pushes once";
  }
}

TEST_F(BouncersTest, ExplosionPushesItsListInOrderAndNothingWithoutASizeFactor) {
  engine::Object* a = Box("A", {2, 0, 0}, {0.4f, 0.4f, 0.4f}, "HitObject", 1, true);
  engine::Object* b = Box("B", {-3, 0, 0}, {0.4f, 0.4f, 0.4f}, "HitObject", 1, true);
  engine::Object* bare = Create("BareBlast");
  bare->SetActive(false);
  bare->AddComponent<ExplosionPhysicsForce>()->rigidbodies = {Body(a), Body(b)};
  bare->SetActive(true);
  // Three steps are enough for a push to arrive, as the second half of this test shows, so a zero
  // velocity here means that none was given.
  Steps(3);
  EXPECT_EQ(Body(a)->velocity(), Vec3{}) << "an effect without its size factor pushes nothing";
  const auto& lines = engine::Log::Lines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const auto& l) {
    return l.text.find("no ParticleSystemMultiplier") != std::string::npos;
  }));

  engine::Object* blast = Create("Blast");
  blast->SetActive(false);
  // The multiplier keeps its default. The bodies are the same two, still at rest after the first
  // effect, so any motion comes from this one.
  blast->AddComponent<ParticleSystemMultiplier>();
  blast->AddComponent<ExplosionPhysicsForce>()->rigidbodies = {Body(a), Body(b)};
  blast->SetActive(true);
  Steps(3);
  EXPECT_GT(Body(a)->velocity().x, 0) << "each listed body is thrown away from the centre";
  // B stands at x = -3, on the other side of the centre, so its push has the opposite sign.
  EXPECT_LT(Body(b)->velocity().x, 0);
}

}  // namespace
