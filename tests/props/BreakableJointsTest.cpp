// Breakable joints and impact checks of the active-ragdoll characters through
// real physics: hard limb hits around the threshold, fatal and harmless joint
// breaks, hinges that come apart past their angle, and a holding joint whose
// break drops its character.
#include <gtest/gtest.h>

#include "game/GameManager.h"
#include "platform/physics/FixedJoint.h"
#include "platform/physics/HingeJoint.h"
#include "props/FloatRigidbody.h"
#include "props/HingJointCheck.h"
#include "props/jointBrakeCheck.h"
#include "support/KitCharacterFixture.h"

using engine::Vec3;

namespace {

// Each test sets up its scene, provokes a break with a projectile, a zero break force or a tilted
// hinge, steps the physics, and reads the flags and counters left behind. For a character these
// sit on the limb's check, the dragger, the controller and the manager, and they have to agree.
// Tests that loop over cases call TearDown and SetUp at the top of each pass, so deaths and broken
// joints do not carry over, and pointers from one pass are not usable in the next.
class BreakableJointsTest : public testing_support::KitCharacterFixture {};

TEST_F(BreakableJointsTest, AHardHitKillsFromTheThresholdOnAndOnlyFromHitObjects) {
  struct Row {
    const char* why;
    float speed;
    const char* layer;
    bool dies;
  };
  const Row rows[] = {
      {"exactly the threshold", 10.0f, "HitObject", true},
      {"above it", 14.0f, "HitObject", true},
      {"just below it", 9.9f, "HitObject", false},
      {"fast, but not a hard prop", 14.0f, "DragOnly", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    TearDown();
    SetUp();
    GameManager* gm = Manager();
    auto k = Character({0, 2, 0});
    // The hips and left leg wait, frozen, for the projectile; only the projectile's speed counts.
    k.hips->body()->isKinematic = true;
    k.legL->body()->isKinematic = true;
    // The ball starts 3 m to the left at leg height. With steps of 0.02 s, 30 steps last 0.6 s, so
    // the 9.9 ball could cover about 5.9 m and has time to arrive; a surviving limb is therefore
    // not a missed one.
    engine::Object* ball = Box("Ball", {-3, 1.5f, 0}, {0.2f, 0.2f, 0.2f}, r.layer, 1, true);
    Steps(1);
    ball->GetComponent<physics::Rigidbody>()->SetVelocity({r.speed, 0, 0});
    Steps(30);
    EXPECT_EQ(k.check(k.legL)->broke(), r.dies);
    EXPECT_EQ(k.dragger->isDead, r.dies);
    EXPECT_EQ(k.controller->isFinish, r.dies);
    EXPECT_EQ(gm->charactersDead, r.dies ? 1 : 0);
    if (r.dies) {
      EXPECT_EQ(k.legL->object().GetComponent<physics::ConfigurableJoint>(), nullptr) << "the hit limb comes off";
      EXPECT_TRUE(k.root->GetComponent<kit::ColliderSwitch>()->isDeathLook);
    }
  }
}

TEST_F(BreakableJointsTest, AJointBreakKillsOnlyWhereTheStageMarksItFatal) {
  for (bool fatal : {true, false}) {
    SCOPED_TRACE(fatal ? "fatal" : "harmless");
    TearDown();
    SetUp();
    GameManager* gm = Manager();
    auto k = Character({0, 2, 0});
    k.check(k.legR)->isJointBroke = fatal;
    Steps(3);
    // With a break force of zero the slightest load parts the joint. The value is set only after
    // the first steps, so the character starts with the joint whole and the break falls within the
    // next two steps.
    k.legR->object().GetComponent<physics::ConfigurableJoint>()->breakForce = 0;
    Steps(2);
    EXPECT_EQ(k.legR->object().GetComponent<physics::ConfigurableJoint>(), nullptr) << "the joint broke";
    EXPECT_EQ(gm->charactersDead, fatal ? 1 : 0);
    EXPECT_EQ(k.dragger->isDead, fatal);
    // The joint is gone in both passes, but the check reports a broken limb only where the flag
    // made the break fatal.
    EXPECT_EQ(k.check(k.legR)->broke(), fatal);
  }
}

TEST_F(BreakableJointsTest, TwoFatalLimbsInOneStepReportOneDeath) {
  GameManager* gm = Manager(1);
  auto k = Character({0, 2, 0});
  k.check(k.legL)->isJointBroke = true;
  k.check(k.legR)->isJointBroke = true;
  Steps(3);
  // Both limits drop before the next step, so neither limb's death is over before the other's
  // break comes.
  k.legL->object().GetComponent<physics::ConfigurableJoint>()->breakForce = 0;
  k.legR->object().GetComponent<physics::ConfigurableJoint>()->breakForce = 0;
  Steps(2);
  EXPECT_TRUE(k.check(k.legL)->broke());
  EXPECT_TRUE(k.check(k.legR)->broke());
  // Both checks count as broken, yet the manager counts characters and not limbs, so the total
  // stays at 1.
  EXPECT_EQ(gm->charactersDead, 1);
  EXPECT_TRUE(k.controller->IsInvoking("LevelComplete"));
}

TEST_F(BreakableJointsTest, AHingeComesApartPastFortyDegreesEitherWay) {
  struct Row {
    float x;
    bool breaks;
  };
  // Angles wrap at 360, so 320 means 40 degrees the other way. The limits themselves hold: 40 and
  // 320 stay whole, while 40.1 and 319.9 break. The last row, -40.1, is the same tilt as 319.9
  // given as a negative number.
  const Row rows[] = {{0, false}, {40, false}, {40.1f, true}, {320, false}, {319.9f, true}, {-40.1f, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE("x = " + std::to_string(r.x));
    TearDown();
    SetUp();
    engine::Object* plank = Box("Plank", {0, 2, 0}, {0.2f, 1, 0.2f}, "Default", 1, true);
    plank->SetLocalRotation(engine::Quat::Euler({r.x, 0, 0}));
    plank->AddComponent<physics::HingeJoint>();
    auto* check = plank->AddComponent<HingJointCheck>();
    Steps(3);
    // Here isJointBroke is a result the check writes, unlike the limb check's field of the same
    // name, which the tests above set beforehand.
    EXPECT_EQ(check->isJointBroke, r.breaks);
    EXPECT_EQ(plank->GetComponent<physics::HingeJoint>() == nullptr, r.breaks);
  }
}

TEST_F(BreakableJointsTest, ABrokenHolderDropsItsCharacterAndTheFingerLetsGo) {
  for (bool held : {false, true}) {
    SCOPED_TRACE(held ? "held by the finger" : "hanging alone");
    TearDown();
    SetUp();
    GameManager* gm = Manager();
    auto k = Character({0, 2, 0});
    k.dragger->isInJoint = true;
    // The rope: a fixed joint from the hips to a hook in the world.
    auto* rope = k.hips->object().AddComponent<physics::FixedJoint>();
    auto* watcher = k.hips->object().AddComponent<jointBrakeCheck>();
    watcher->rigidBody = k.dragger;
    engine::Object* balloon = Box("Balloon", {2, 1, 0}, {0.3f, 0.3f, 0.3f}, "Default", 1);
    watcher->ObjForForce = balloon;
    Steps(5);
    if (held) {
      TouchDown(ScreenOf(k.hips->object().position()));
      // Without a real grab the later check that the finger let go would pass without testing
      // anything, so the test stops here.
      ASSERT_TRUE(k.dragger->ConnectedBody);
    }
    // Taken before the break, so the 0.3 m drop is measured over all 27 steps that follow.
    const float before = k.hips->object().position().y;
    rope->breakForce = 0;
    Steps(2);
    EXPECT_TRUE(k.dragger->isFreeFall);
    EXPECT_FALSE(k.dragger->isInJoint);
    EXPECT_TRUE(k.controller->isLimp);
    EXPECT_FALSE(k.dragger->ConnectedBody) << "the finger lets go";
    EXPECT_NE(balloon->GetComponent<FloatRigidbody>(), nullptr);
    Steps(25);
    EXPECT_LT(k.hips->object().position().y, before - 0.3f) << "the character drops";
    EXPECT_GT(balloon->position().y, 1.2f) << "the chosen object floats up";
    EXPECT_EQ(gm->charactersDead, 0) << "a dropped character is not dead";
    // In the held pass the finger is still down although it lost the character; it has to lift
    // before the next press can count as a new grab.
    if (held) TouchUp();
    // Free of the joint, a grab starts the limp timer and resets the fall measurement.
    TouchDown(ScreenOf(k.hips->object().position()));
    if (k.dragger->ConnectedBody) {
      EXPECT_TRUE(k.dragger->isDrag);
      EXPECT_FALSE(k.controller->fallStarted);
      TouchUp();
      EXPECT_TRUE(k.controller->fallStarted) << "the release restarts it";
    } else {
      ADD_FAILURE() << "the fallen character could not be grabbed again";
    }
  }
}

}  // namespace
