// The small motion props and the slow-motion switch, on the engine's real
// clocks and physics: spinners turn about their own axes in order, a re-enabled
// spinner starts over, slow motion slows every game-time thing to a quarter, and
// the switch always leaves the game at normal speed.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/Time.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Material.h"
#include "props/ObjectRotation.h"
#include "props/OffsetChange.h"
#include "props/SlowmoToggler.h"
#include "support/PhysicsFixture.h"

using engine::Quat;
using engine::Vec3;

namespace {

float SameRotation(Quat a, Quat b) { return std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w); }

// Angle in degrees between two rotations.
float AngleBetween(Quat a, Quat b) { return 2 * std::acos(engine::Clamp(SameRotation(a, b), 0, 1)) * engine::kRad2Deg; }

class MotionPropsTest : public testing_support::PhysicsFixture {
 protected:
  // Exactly `seconds` of real time in frames of 0.02 s.
  void RealSeconds(float seconds) { Frames(int(std::lround(seconds / engine::Time::kFixedDelta))); }
  void TearDown() override {
    engine::Time::SetTimeScale(1);
    PhysicsFixture::TearDown();
  }
  ObjectRotation* Spinner(float speed, bool x, bool y, bool z) {
    engine::Object* o = Create("Spinner");
    o->SetEulerAngles({10, 20, 30});  // an arbitrary pose, reset when enabled
    auto* r = o->AddComponent<ObjectRotation>();
    r->speed = speed;
    r->x = x;
    r->y = y;
    r->z = z;
    return r;
  }
};

// One frame (0.02 s) of a spinner at 4500 degrees per second: 90 degrees about
// each axis it spins on, each turn about the axes the previous turn left.
TEST_F(MotionPropsTest, SpinsAboutItsOwnAxesInOrder) {
  const Vec3 X = Vec3::Right(), Y = Vec3::Up(), Z = Vec3::Forward();
  struct Row {
    const char* reason;
    bool x, y, z;
    Quat expected;
  };
  const Row rows[] = {
      {"z alone: a quarter turn about z", false, false, true, Quat::AngleAxis(90, Z)},
      {"x then y: y is the axis x has turned", true, true, false, Quat::AngleAxis(90, X) * Quat::AngleAxis(90, Y)},
      {"all three in order", true, true, true,
       Quat::AngleAxis(90, X) * Quat::AngleAxis(90, Y) * Quat::AngleAxis(90, Z)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    ObjectRotation* r = Spinner(4500, row.x, row.y, row.z);
    Frames(1);
    EXPECT_GT(SameRotation(r->object().rotation(), row.expected), 0.9999f);
    E().Destroy(&r->object());
  }
  // The order matters: turning about the world's axes instead gives another pose.
  EXPECT_LT(
      SameRotation(Quat::AngleAxis(90, X) * Quat::AngleAxis(90, Y), Quat::AngleAxis(90, Y) * Quat::AngleAxis(90, X)),
      0.9f);
}

TEST_F(MotionPropsTest, ReenabledSpinnerSnapsBackToNoRotation) {
  ObjectRotation* r = Spinner(90, false, false, true);
  EXPECT_GT(SameRotation(r->object().rotation(), Quat::Identity()), 0.99999f) << "reset when first enabled";
  RealSeconds(1);
  EXPECT_NEAR(AngleBetween(r->object().rotation(), Quat::Identity()), 90, 0.5f);
  r->SetEnabled(false);
  RealSeconds(1);
  EXPECT_NEAR(AngleBetween(r->object().rotation(), Quat::Identity()), 90, 0.5f) << "a disabled spinner holds its pose";
  r->SetEnabled(true);
  EXPECT_GT(SameRotation(r->object().rotation(), Quat::Identity()), 0.99999f) << "snapped back at once";
  RealSeconds(0.5f);
  EXPECT_NEAR(AngleBetween(r->object().rotation(), Quat::Identity()), 45, 0.5f) << "and spins on from there";
}

// Slow motion on: one real second is a quarter second of game time for the
// spinner, the scrolling texture and a falling body alike; off: full speed again.
TEST_F(MotionPropsTest, SlowMotionSlowsEverythingOnGameTimeToAQuarter) {
  ObjectRotation* spinner = Spinner(90, false, true, false);
  auto* scroll = Create("Belt")->AddComponent<OffsetChange>();
  scroll->mat = render::Material::Create("Belt");
  physics::Rigidbody* ball = Ball("Ball", {0, 100, 0});
  auto* slowmo = Create("Controls")->AddComponent<SlowmoToggler>();
  Frames(1);
  const Quat spun0 = spinner->object().rotation();
  const float offset0 = scroll->mat->mainTextureOffset.y;
  const float y0 = ball->position().y;
  const float vy0 = ball->velocity().y;

  slowmo->Slowmo(true);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), SlowmoToggler::kSlowScale);
  RealSeconds(1);
  const float game = 0.25f;
  EXPECT_NEAR(AngleBetween(spun0, spinner->object().rotation()), 22.5f, 0.5f);
  EXPECT_NEAR(scroll->mat->mainTextureOffset.y - offset0, game * scroll->scrollSpeed(), 0.01f);
  EXPECT_FLOAT_EQ(scroll->mat->mainTextureOffset.x, 0);
  EXPECT_NEAR(ball->velocity().y - vy0, -9.81f * game, 0.1f) << "physics ran a quarter second";
  EXPECT_NEAR(ball->position().y, y0 + vy0 * game - 0.5f * 9.81f * game * game, 0.05f);

  slowmo->Slowmo(false);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1);
  const Quat spun1 = spinner->object().rotation();
  const float offset1 = scroll->mat->mainTextureOffset.y;
  RealSeconds(1);
  EXPECT_NEAR(AngleBetween(spun1, spinner->object().rotation()), 90, 0.5f);
  EXPECT_NEAR(scroll->mat->mainTextureOffset.y - offset1, scroll->scrollSpeed(), 0.01f);
  EXPECT_NEAR(scroll->mat->mainTextureOffset.y, float(engine::Time::time()) * scroll->scrollSpeed(), 1e-3f)
      << "the offset is the game time since start times the rate";
}

// Whatever set the time scale before, the switch sets exactly its own values.
TEST_F(MotionPropsTest, SwitchSetsAQuarterOrNormalSpeedWhateverWasSetBefore) {
  struct Row {
    const char* reason;
    float before;
    bool slowmo;
    float after;
  };
  const Row rows[] = {
      {"off after someone's half speed: back to normal", 0.5f, false, 1},
      {"off after a freeze: back to normal", 0, false, 1},
      {"off after fast-forward: back to normal", 3, false, 1},
      {"on from normal speed", 1, true, 0.25f},
      {"on after a freeze: slow, not frozen", 0, true, 0.25f},
  };
  auto* slowmo = Create("Controls")->AddComponent<SlowmoToggler>();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    engine::Time::SetTimeScale(row.before);
    slowmo->Slowmo(row.slowmo);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), row.after);
  }
}

// A stage torn down (the scene reloads for the next mission) with its slow
// motion on leaves the game at normal speed; a time scale it did not set stays.
TEST_F(MotionPropsTest, TornDownSwitchUndoesOnlyItsOwnSlowMotion) {
  struct Row {
    const char* reason;
    bool switchedOn;
    float otherScale;  // < 0: nobody else touched the time scale
    float after;
  };
  const Row rows[] = {
      {"slow motion still on: back to normal speed", true, -1, 1},
      {"slow motion on, then a freeze by something else: the freeze stays", true, 0, 0},
      {"never switched on: someone's half speed stays", false, 0.5f, 0.5f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    engine::Time::SetTimeScale(1);
    engine::Object* stage = Create("Stage");
    auto* slowmo = stage->AddComponent<SlowmoToggler>();
    Frames(1);
    if (row.switchedOn) slowmo->Slowmo(true);
    if (row.otherScale >= 0) engine::Time::SetTimeScale(row.otherScale);
    E().Destroy(stage);
    Frames(1);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), row.after);
  }
}

}  // namespace
