// The floating and pushing fields through the physics world: what each pushes,
// when it starts, and how its strength cycles.
#include <gtest/gtest.h>

#include "game/GameManager.h"
#include "game/LevelData.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneData.h"
#include "platform/physics/Rigidbody.h"
#include "platform/puppet/PuppetBuilder.h"
#include "platform/puppet/PuppetController.h"
#include "props/BoneMount.h"
#include "props/FloatRigidBodyForword.h"
#include "props/FloatRigidBodyLeft.h"
#include "props/FloatRigidbody.h"
#include "props/Treadmill.h"
#include "props/floatRigidBodyRIght.h"
#include "ragdoll/DragHandler.h"
#include "support/KitCharacterFixture.h"
#include "support/RagdollFixture.h"

using engine::Vec3;

namespace {

constexpr float kStep = 0.02f;

class FieldsTest : public testing_support::RagdollFixture {
 protected:
  void SetUp() override {
    RagdollFixture::SetUp();
    Manager(1);
    Handler();
  }
  // A weightless body of 2 kg away from everything, so only its field moves it.
  physics::Rigidbody* FreeBody(const char* name, Vec3 at = {20, 20, 0}) {
    return Box(name, at, {0.5f, 0.5f, 0.5f}, "Default", kMass, true)->GetComponent<physics::Rigidbody>();
  }
  // The force that acts on `body` during the next physics step, from its change of velocity.
  Vec3 ForceNow(physics::Rigidbody* body) {
    const Vec3 before = body->velocity();
    Frames(1);
    return (body->velocity() - before) * (kMass / kStep);
  }
  // Runs until `t` seconds of game time.
  void Until(float t) { Seconds(t - float(E().gameTime())); }
  // A tap somewhere empty: press and release, the player's first release of the scene.
  void FirstRelease() {
    TouchDown({5, float(ScreenHeight()) - 5});
    TouchUp();
  }

  static constexpr float kMass = 2;
};

TEST_F(FieldsTest, FloatingBodyCyclesThroughItsPhases) {
  struct Row {
    const char* why;
    float at;        // seconds of game time
    float strength;  // upward push expected then
  };
  // The starting strength for 5 s, then 0.8 s low and 3 s high, over and over.
  const Row rows[] = {
      {"starting phase", 0.5f, 500},
      {"just before the first dip", 4.9f, 500},
      {"first dip", 5.4f, 150},
      {"first lift", 6.0f, 350},
      {"end of the first lift", 8.7f, 350},
      {"second dip", 9.2f, 150},
      {"second lift", 9.8f, 350},
      {"third dip, after a whole second rhythm", 13.0f, 150},
  };
  physics::Rigidbody* body = FreeBody("Buoy");
  auto* field = body->object().AddComponent<FloatRigidbody>();
  field->isFloat = true;
  field->_handler = handler_;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    Until(row.at);
    const Vec3 f = ForceNow(body);
    EXPECT_NEAR(f.y, row.strength, 1);
    EXPECT_NEAR(f.x, 0, 1e-3);
    EXPECT_NEAR(f.z, 0, 1e-3);
    EXPECT_EQ(handler_->changeWeigthOnStart, row.at > 5) << "the handler goes limp-on-start at the first dip";
  }
}

TEST_F(FieldsTest, FloatingBodyWithoutCycleHoldsItsStartingStrength) {
  physics::Rigidbody* body = FreeBody("Buoy");
  auto* field = body->object().AddComponent<FloatRigidbody>();
  field->_handler = handler_;
  for (float at : {0.5f, 5.4f, 9.2f, 20.0f}) {
    Until(at);
    EXPECT_NEAR(ForceNow(body).y, 500, 1) << "at " << at << " s";
  }
  EXPECT_FALSE(handler_->changeWeigthOnStart) << "no cycle, no dip";
}

TEST_F(FieldsTest, StreamsWaitForTheFirstReleaseOfTheScene) {
  struct Row {
    const char* why;
    bool forward;  // FloatRigidBodyForword (else FloatRigidBodyLeft)
    Vec3 push;     // force expected once started
  };
  const Row rows[] = {
      {"the stream toward the back pushes along -z, not +z", true, {0, 0, -500}},
      {"the stream to the left pushes along -x", false, {-3000, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    TearDown();
    SetUp();
    physics::Rigidbody* body = FreeBody("Floating");
    if (row.forward) body->object().AddComponent<FloatRigidBodyForword>();  // its controller is the published one
    else body->object().AddComponent<FloatRigidBodyLeft>()->Manager = manager_;
    Seconds(1);
    EXPECT_EQ(body->velocity(), Vec3{}) << "idle before any touch";

    TouchDown({5, float(ScreenHeight()) - 5});
    Seconds(1);
    EXPECT_EQ(body->velocity(), Vec3{}) << "idle while the finger is still down";

    TouchUp();
    ASSERT_TRUE(manager_->isDragOnScreen);
    const Vec3 f = ForceNow(body);
    EXPECT_NEAR(f.x, row.push.x, 1);
    EXPECT_NEAR(f.y, row.push.y, 1);
    EXPECT_NEAR(f.z, row.push.z, 1);
  }
}

TEST_F(FieldsTest, BackStreamCyclesOnItsOwnClockWithFixedValues) {
  physics::Rigidbody* body = FreeBody("Floating");
  auto* field = body->object().AddComponent<FloatRigidBodyForword>();
  field->Manager = manager_;
  field->isFloat = true;
  field->floatStrength = 900;  // the stage's starting strength; the cycle ignores it
  Until(5.3f);
  EXPECT_EQ(body->velocity(), Vec3{}) << "still waiting for the first release";
  EXPECT_FLOAT_EQ(field->floatStrength, 150) << "but the cycle already runs";
  FirstRelease();
  EXPECT_NEAR(ForceNow(body).z, -150, 1);
  Until(6.2f);
  EXPECT_NEAR(ForceNow(body).z, -350, 1);
  Until(9.0f);
  EXPECT_NEAR(ForceNow(body).z, -150, 1);
}

TEST_F(FieldsTest, BeltPushWaitsForItsTreadmill) {
  auto* belt = Trigger("Treadmill", {0, 0, 0}, {1, 1, 1});
  auto* treadmill = belt->AddComponent<Treadmill>();
  treadmill->colliderObj = Create("EndWall");
  physics::Rigidbody* body = FreeBody("Carried");
  body->object().AddComponent<floatRigidBodyRIght>()->tdmill = treadmill;
  auto* bone = Bone("Bone", {-2, 0, 0});
  Steps(1);
  FirstRelease();
  Seconds(1);
  EXPECT_EQ(body->velocity(), Vec3{}) << "a release does not start the belt";

  bone->GetComponent<physics::Rigidbody>()->SetVelocity({4, 0, 0});
  Seconds(1);
  ASSERT_TRUE(treadmill->isFloat);
  const Vec3 f = ForceNow(body);
  EXPECT_NEAR(f.x, 500, 1);
  EXPECT_NEAR(f.y, 0, 1e-3);
  Seconds(2);
  EXPECT_NEAR(ForceNow(body).x, 500, 1) << "the push lasts though the trigger is off";
}

// A field mounted on a built puppet's bone pushes that bone's body.
class MountedFieldTest : public FieldsTest {
 protected:
  // A puppet built from the stock skeleton, standing on nothing, weightless.
  engine::Object* BuiltPuppet(const char* name) {
    engine::Object* root = Create(name);
    engine::Object* puppetObject = Create("Puppet", root);
    puppetObject->AddComponent<puppet::PuppetBuilder>();  // builds at once
    for (engine::Object* bone : puppetObject->GetComponent<puppet::PuppetBuilder>()->Bones())
      bone->GetComponent<physics::Rigidbody>()->useGravity = false;
    return root;
  }
};

TEST_F(MountedFieldTest, MountCarriesTheFieldOntoTheBone) {
  engine::Object* puppet = BuiltPuppet("Character");
  auto* builder = puppet->GetComponentInChildren<puppet::PuppetBuilder>();
  ASSERT_TRUE(builder->built());
  engine::Object* pelvis = builder->Bone("pelvis");

  auto* belt = Trigger("Treadmill", {0, 10, 0}, {1, 1, 1});
  auto* treadmill = belt->AddComponent<Treadmill>();
  engine::Object* push = Create("BeltPush");
  auto* mount = push->AddComponent<BoneMount>();
  mount->puppet = puppet;
  auto* field = push->AddComponent<floatRigidBodyRIght>();
  field->tdmill = treadmill;
  field->floatStrength = 2000;
  Steps(1);
  ASSERT_TRUE(mount->mounted());
  EXPECT_EQ(push->parent(), pelvis);
  EXPECT_EQ(field->body(), pelvis->GetComponent<physics::Rigidbody>()) << "the field pushes the bone's body";

  builder->controller()->SetWeights(Treadmill::kLimpWeight, Treadmill::kLimpWeight);  // as the treadmill leaves it
  treadmill->isFloat = true;
  Seconds(1);
  EXPECT_GT(pelvis->GetComponent<physics::Rigidbody>()->velocity().x, 1) << "the bone is carried right";
  EXPECT_GT(builder->Bone("head")->GetComponent<physics::Rigidbody>()->velocity().x, 1) << "and the body with it";
}

TEST_F(MountedFieldTest, MountFindsTheChosenCharacterOfTheMission) {
  // The fixture's mission, with two copies of a character: the mount rides on the shown one.
  engine::Object* mission = manager_->missions.front().get();
  auto* data = mission->GetComponent<LevelData>();
  engine::Object* first = BuiltPuppet("Char0");
  engine::Object* second = BuiltPuppet("Char1");
  first->SetActive(false);
  second->SetActive(false);
  data->characters = {first, second};
  engine::Object* push = Create("BeltPush", mission);
  push->AddComponent<BoneMount>()->bone = "chest";
  E().prefs().SetInt("CurrentCharacter", 1);
  Frames(3);
  ASSERT_TRUE(push->GetComponent<BoneMount>()->mounted());
  EXPECT_EQ(push->parent(), second->GetComponentInChildren<puppet::PuppetBuilder>()->Bone("chest"));
}

// An active-ragdoll character has no built skeleton: the mount rides on its limb
// of that name, and a stream on the mounted object carries the whole character.
class MountedKitFieldTest : public testing_support::KitCharacterFixture {};

TEST_F(MountedKitFieldTest, MountRidesOnTheKitLimbOfThatName) {
  GameManager* gm = Manager();
  testing_support::KitCharacter k = Character({0, 3, 0});
  engine::Object* push = Create("Stream");
  auto* mount = push->AddComponent<BoneMount>();
  mount->puppet = k.root;
  mount->bone = "Hips";
  auto* field = push->AddComponent<FloatRigidBodyLeft>();
  field->floatStrength = 300;
  Steps(1);
  ASSERT_TRUE(mount->mounted());
  EXPECT_EQ(push->parent(), &k.hips->object());
  EXPECT_EQ(field->rb.get(), k.hips->body()) << "the stream pushes the hips' body";

  k.controller->GoLimpAfterDestruction();  // limp, so only the stream moves it sideways
  gm->isDragOnScreen = true;
  Seconds(0.5f);
  EXPECT_LT(k.hips->body()->velocity().x, -1) << "the hips are carried left";
  EXPECT_LT(k.legL->body()->velocity().x, -1) << "and the legs with them";
}

TEST_F(MountedFieldTest, MountWithoutAPuppetLeavesTheObjectWhereItIs) {
  engine::Object* push = Create("BeltPush");
  auto* mount = push->AddComponent<BoneMount>();
  mount->puppet = BuiltPuppet("Character");
  mount->bone = "tail";
  Steps(1);
  EXPECT_FALSE(mount->mounted());
  EXPECT_EQ(push->parent(), nullptr);
}

// The treadmill stage as shipped: a puppet set down on the belt is carried into
// the end wall and dies there; without the belt's push the same drop is survived.
TEST_F(MountedFieldTest, TreadmillStageCarriesItsPuppetIntoTheEndWall) {
  struct Row {
    const char* why;
    bool push;
    bool dies;
  };
  const Row rows[] = {
      {"the belt's push kills", true, true},
      {"the belt alone does not", false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    TearDown();
    SetUp();
    engine::Object* mission = manager_->missions.front().get();
    auto stage = engine::SceneData::InstantiateChecked("prefabs/stages/TreadmillRun.json", mission);
    ASSERT_TRUE(stage.ok()) << (stage.errors.empty() ? "" : stage.errors.front());
    auto cast = engine::SceneData::InstantiateChecked("prefabs/characters/Character0.json", mission);
    ASSERT_TRUE(cast.ok()) << (cast.errors.empty() ? "" : cast.errors.front());
    engine::Object* character = cast.roots.front();
    character->SetActive(false);
    character->SetPosition({0.3f, 0.25f, 0});  // standing on the belt, inside its trigger
    mission->GetComponent<LevelData>()->characters = {character};
    auto* push = mission->GetComponentInChildren<floatRigidBodyRIght>(true);
    ASSERT_NE(push, nullptr);
    if (!row.push) push->floatStrength = 0;
    auto* victim = character->GetComponentInChildren<DragHandler>(true);
    Seconds(3);
    ASSERT_TRUE(mission->GetComponentInChildren<Treadmill>(true)->isFloat) << "the puppet stepped on the belt";
    EXPECT_TRUE(push->GetComponent<BoneMount>()->mounted());
    EXPECT_EQ(victim->isDead, row.dies);
    EXPECT_EQ(Deaths(), row.dies ? 1 : 0);
  }
}

}  // namespace
