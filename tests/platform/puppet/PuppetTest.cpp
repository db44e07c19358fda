// Puppets as the game uses them: built from data, standing, dragged limply,
// kept down, released, switched off and left standing for a minute.
#include <gtest/gtest.h>

#include "platform/engine/SceneData.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/ConfigurableJoint.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Physics.h"
#include "platform/physics/WorldImpl.h"
#include "platform/puppet/DeathPose.h"
#include "platform/puppet/SkeletonLoader.h"
#include "platform/render/MeshRenderer.h"
#include "support/PuppetFixture.h"

namespace {

using engine::Vec3;
using testing_support::PuppetFixture;

// A component the game would add to a bone after the build.
class BoneTag : public engine::Component {};

class PuppetTest : public PuppetFixture {
 protected:
  // Knocks a puppet over with drag weights and waits until it lies.
  void KnockDown(puppet::PuppetBuilder* p) {
    p->controller()->SetWeights(0.01f, 0.35f);
    p->Bone("chest")->GetComponent<physics::Rigidbody>()->AddForce({3, 0, 0}, physics::ForceMode::VelocityChange);
    p->Bone("head")->GetComponent<physics::Rigidbody>()->AddForce({3, 0, 0}, physics::ForceMode::VelocityChange);
    Seconds(2.5f);
  }
};

TEST_F(PuppetTest, BuildsEveryBoneAsAPlainRagdollObject) {
  auto* p = MakePuppet({0, 0, 0});
  ASSERT_TRUE(p->built());
  ASSERT_EQ(p->Bones().size(), puppet::SkeletonLoader::RequiredBones().size());
  int ragdoll = physics::Layers::NameToLayer("Ragdoll");
  for (const auto& name : puppet::SkeletonLoader::RequiredBones()) {
    engine::Object* b = p->Bone(name);
    ASSERT_NE(b, nullptr) << name;
    EXPECT_EQ(b->layer(), ragdoll) << name;
    EXPECT_NE(b->GetComponent<physics::Rigidbody>(), nullptr) << name;
    EXPECT_NE(b->GetComponent<physics::Collider>(), nullptr) << name;
    auto* joint = b->GetComponent<physics::ConfigurableJoint>();
    if (name == "pelvis") {
      EXPECT_EQ(joint, nullptr);
    } else {
      ASSERT_NE(joint, nullptr) << name;
      EXPECT_EQ(joint->connectedBody.get(), b->parent()->GetComponent<physics::Rigidbody>()) << name;
    }
    EXPECT_NE(b->AddComponent<BoneTag>(), nullptr);  // the game adds its own components
  }
  // Bones nest like the body: hand > lower arm > upper arm, each with a collider.
  EXPECT_EQ(p->Bone("handL")->parent(), p->Bone("lowerArmL"));
  EXPECT_EQ(p->Bone("handL")->parent()->parent(), p->Bone("upperArmL"));
  EXPECT_EQ(p->controller()->boneCount(), int(p->Bones().size()));
  EXPECT_EQ(p->controller()->targetBone(0)->name(), "pelvis");
  EXPECT_NE(p->deathPose(), nullptr);
  EXPECT_NEAR(HeadHeight(p), 1.48f, 1e-4f);
  // The skeleton's non-colliding pairs are kept apart once the bodies exist; others still collide.
  Frames(1);
  auto bt = [&](const char* n) { return physics::BulletBody(p->Bone(n)->GetComponent<physics::Rigidbody>()); };
  EXPECT_FALSE(bt("upperLegL")->checkCollideWith(bt("upperLegR")));
  EXPECT_FALSE(bt("upperArmR")->checkCollideWith(bt("spine")));
  EXPECT_TRUE(bt("handL")->checkCollideWith(bt("footR")));
}

TEST_F(PuppetTest, SceneDataDeclaresAPuppetInAFewLines) {
  const char* text = R"({"name": "Stage", "objects": [
    {"name": "Hero", "position": [2, 0, 0], "components": [
      {"type": "PuppetBuilder", "skeleton": "humanoid", "color": [1, 0, 0], "buildScale": 0.5}]}]})";
  auto r = engine::SceneData::LoadSceneText(text, "stage.json", E().activeScene());
  ASSERT_TRUE(r.ok()) << r.errors.front();
  auto* p = r.roots.at(0)->GetComponent<puppet::PuppetBuilder>();
  ASSERT_TRUE(p && p->built());
  EXPECT_NEAR(HeadHeight(p), 0.74f, 1e-3f);  // half size
  EXPECT_NEAR(Pelvis(p).x, 2, 1e-4f);
  auto* thigh = p->Bone("upperLegL")->GetComponent<physics::CapsuleCollider>();
  EXPECT_NEAR(thigh->radius, 0.0375f, 1e-5f);
  // "color" dresses the upper body; the head keeps its skin.
  auto* shirt = p->Bone("chest")->Find("Visual")->GetComponent<render::MeshRenderer>();
  EXPECT_EQ(shirt->material->color, engine::Color(1, 0, 0));
  auto* head = p->Bone("head")->Find("Visual")->GetComponent<render::MeshRenderer>();
  EXPECT_EQ(head->material->color, p->skinColor);
  Seconds(2);  // default weights: it stands on its own
  EXPECT_GT(HeadHeight(p), 0.65f);
}

TEST_F(PuppetTest, BadBuildScaleIsLoggedAndOneUsed) {
  engine::Object* o = Create("Odd");
  o->SetActive(false);
  auto* b = o->AddComponent<puppet::PuppetBuilder>();
  b->buildScale = -2;
  o->SetActive(true);
  ASSERT_TRUE(b->built());
  EXPECT_EQ(engine::Log::Count("buildScale"), 1);
  EXPECT_NEAR(HeadHeight(b), 1.48f, 1e-4f);
}

TEST_F(PuppetTest, BadSkeletonLogsTheFileAndBuildsNothing) {
  auto* p = MakePuppet({0, 0, 0}, "no_such_skeleton");
  EXPECT_FALSE(p->built());
  EXPECT_TRUE(p->Bones().empty());
  EXPECT_EQ(engine::Log::Count("no_such_skeleton.json"), 1);
  Frames(5);  // the empty controller runs without trouble
}

TEST_F(PuppetTest, DroppedFromOneMetreStandsUpWithinThreeSeconds) {
  auto* p = MakePuppet({0, 1, 0});
  p->controller()->SetWeights(0.55f, 0.55f);
  float last = 0;
  int uprightFrames = 0;
  for (int i = 0; i < 150; ++i) {
    Frames(1);
    last = HeadHeight(p);
    uprightFrames = last > 1.3f && last < 1.7f ? uprightFrames + 1 : 0;
  }
  EXPECT_GT(uprightFrames, 25) << "head at " << last;  // upright for the last half second at least
  EXPECT_LT(Pelvis(p).y, 1.2f);                        // on the ground, not hanging where it was dropped
}

TEST_F(PuppetTest, KnockedDownStaysDownAtLowWeightsAndStandsUpWhereItLanded) {
  auto* p = MakePuppet({0, 0, 0});
  KnockDown(p);
  ASSERT_LT(HeadHeight(p), 0.7f) << "the puppet should lie after the push";
  Vec3 landed = Pelvis(p);

  p->controller()->SetWeights(0.1f, 0.1f);  // the treadmill's weights
  float highest = 0;
  RunTracking(p, 3, &highest);
  EXPECT_LT(highest, 0.8f);

  p->controller()->SetWeights(0.55f, 0.55f);  // released
  float best = 0;
  RunTracking(p, 3, &best);
  EXPECT_GT(HeadHeight(p), 1.3f) << "best " << best;
  Vec3 stood = Pelvis(p);
  EXPECT_LT(std::hypot(stood.x - landed.x, stood.z - landed.z), 0.6f);  // where it landed, not back at the start
}

TEST_F(PuppetTest, DragWeightsLetAPulledHandDragTheBodyAlong) {
  auto* p = MakePuppet({0, 0, 0});
  Seconds(0.5f);
  p->controller()->SetWeights(0.01f, 0.35f);
  auto* hand = p->Bone("handR")->GetComponent<physics::Rigidbody>();
  Vec3 finger{3, 1.5f, 0};
  Vec3 start = Pelvis(p);
  float lowestHead = 10;
  for (int i = 0; i < 100; ++i) {
    Vec3 d = finger - hand->position();
    hand->AddForce(d * 300 - hand->velocity() * 30);  // a spring toward the finger
    Frames(1);
    lowestHead = std::min(lowestHead, HeadHeight(p));
  }
  EXPECT_LT(Distance(hand->position(), finger), 0.6f);
  EXPECT_LT(lowestHead, 1.2f);             // hanging from the hand, not standing stiffly
  EXPECT_GT(Pelvis(p).x - start.x, 1.5f);  // the body came along
  EXPECT_LT(MaxSpeed(p), 20);              // dragged, not exploded
  // Let go: it collapses instead of standing (the weights stay low).
  Seconds(2);
  EXPECT_LT(HeadHeight(p), 1.0f);
}

TEST_F(PuppetTest, StandsOnTheGroundBelowAndNotOnALedgeAbove) {
  auto* ledge = Create("Ledge");
  ledge->SetPosition({0, 1.9f, 0});
  ledge->AddComponent<physics::BoxCollider>()->size = {2, 0.05f, 2};
  auto* p = MakePuppet({0, 0, 0});
  p->controller()->SetWeights(0.55f, 0.55f);
  Seconds(2);
  EXPECT_LT(Pelvis(p).y, 1.0f);
  EXPECT_NEAR(p->controller()->targetRoot->position().y, 0, 1e-3f);
}

TEST_F(PuppetTest, ABrokenOffHeadFallsWhileTheBodyStands) {
  auto* p = MakePuppet({0, 0, 0});
  p->controller()->SetWeights(0.55f, 0.55f);
  Seconds(1);
  p->Bone("head")->GetComponent<physics::ConfigurableJoint>()->breakForce = 0;
  Seconds(2);
  EXPECT_LT(HeadHeight(p), 0.4f);                   // no longer pinned or driven
  EXPECT_GT(p->Bone("chest")->position().y, 1.0f);  // the rest still stands
}

TEST_F(PuppetTest, DisabledControllerLeavesAFreeRagdoll) {
  auto* p = MakePuppet({0, 0, 0});
  p->controller()->SetWeights(0.55f, 0.55f);
  Seconds(1);
  ASSERT_GT(HeadHeight(p), 1.3f);
  p->controller()->SetEnabled(false);
  Seconds(3);
  EXPECT_LT(HeadHeight(p), 0.6f);
}

TEST_F(PuppetTest, DeactivatedPuppetLeavesTheWorld) {
  auto* p = MakePuppet({0, 0, 0});
  Seconds(0.5f);
  engine::Ray down{{0, 3, 0}, {0, -1, 0}};
  auto hit = physics::Physics::Raycast(down, 5);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->object->layer(), physics::Layers::NameToLayer("Ragdoll"));
  p->object().SetActive(false);
  Frames(1);
  hit = physics::Physics::Raycast(down, 5);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->object, ground);
  Vec3 frozen = Pelvis(p);
  Seconds(1);
  EXPECT_EQ(Pelvis(p), frozen);
}

TEST_F(PuppetTest, StandingAMinuteAtRestNeitherDriftsNorJitters) {
  auto* p = MakePuppet({0, 0, 0});
  p->controller()->SetWeights(0.55f, 0.55f);
  Seconds(2);
  Vec3 settled = Pelvis(p);
  float maxSpeedLate = 0;
  for (int i = 0; i < 3000; ++i) {
    Frames(1);
    if (i > 2500) maxSpeedLate = std::max(maxSpeedLate, MaxSpeed(p));
  }
  Vec3 end = Pelvis(p);
  EXPECT_LT(std::hypot(end.x - settled.x, end.z - settled.z), 0.01f);
  EXPECT_LT(maxSpeedLate, 0.05f);
  EXPECT_GT(HeadHeight(p), 1.3f);
  // A puppet at rest for long still reacts: switched off (a death), it falls apart.
  for (engine::Object* b : p->Bones()) b->GetComponent<physics::Rigidbody>()->Sleep();
  p->controller()->SetEnabled(false);
  Seconds(3);
  EXPECT_LT(HeadHeight(p), 0.7f);
}

TEST_F(PuppetTest, DeathPoseDragFlagLoosensAndRestoresTheWeights) {
  auto* p = MakePuppet({0, 0, 0});
  p->controller()->SetWeights(0.55f, 0.6f);
  p->deathPose()->SetDragged(true);
  Frames(1);
  EXPECT_EQ(p->controller()->pinWeight, p->deathPose()->dragPinWeight);
  EXPECT_EQ(p->controller()->muscleWeight, p->deathPose()->dragMuscleWeight);
  p->deathPose()->SetDragged(false);
  Frames(1);
  EXPECT_FLOAT_EQ(p->controller()->pinWeight, 0.55f);
  EXPECT_FLOAT_EQ(p->controller()->muscleWeight, 0.6f);
  p->controller()->SetWeights(7, std::nanf(""));  // clamped, never NaN
  EXPECT_EQ(p->controller()->pinWeight, 1);
  EXPECT_EQ(p->controller()->muscleWeight, 0);
}

TEST_F(PuppetTest, NonsenseTuningNeverThrowsTheBodyAround) {
  auto* p = MakePuppet({0, 0, 0});
  auto* pc = p->controller();
  pc->SetWeights(1, 1);
  // Scene data gone wrong: the two caps are refused when read and keep their defaults.
  const engine::ComponentType& type = engine::TypeOf<puppet::PuppetController>();
  engine::NullResolver nr;
  for (auto [field, value] : {std::pair{"maxPinAcceleration", nlohmann::json(-60)},
                              std::pair{"maxMuscleAcceleration", nlohmann::json("Infinity")}})
    EXPECT_EQ(type.FindField(field)->read(*pc, value, nr), "") << field;
  EXPECT_EQ(pc->maxPinAcceleration, 60);
  EXPECT_EQ(pc->maxMuscleAcceleration, 300);
  pc->muscleDamping = std::nanf("");
  pc->followDeadZone = std::nanf("");
  Seconds(2);
  for (engine::Object* b : p->Bones()) {
    Vec3 pos = b->position();
    ASSERT_TRUE(std::isfinite(pos.x) && std::isfinite(pos.y) && std::isfinite(pos.z)) << b->name();
  }
  EXPECT_LT(MaxSpeed(p), 10);
  EXPECT_GT(HeadHeight(p), 1.3f);                                          // still standing on the default caps
  EXPECT_EQ(engine::Log::Count("is not a positive number"), 2);            // once per refused value, not per step
  EXPECT_EQ(type.FindField("maxPinAcceleration")->read(*pc, 45, nr), "");  // in range: taken
  EXPECT_EQ(pc->maxPinAcceleration, 45);
}

}  // namespace

namespace {

// A bone of an ignored pair leaves the world (which forgets the pair) and comes
// back: the controller tells the world the pair again at its next step, also
// when it left and came back between two steps.
TEST_F(PuppetTest, IgnoredPairsAreToldAgainWhenABoneComesBack) {
  struct Case {
    const char* why;
    bool objectNotBody;  // deactivate the bone's object instead of disabling its body
    bool sameFrame;      // back before the controller's next step
  };
  const Case cases[] = {
      {"body disabled for a step, then enabled", false, false},
      {"body disabled and enabled between two steps", false, true},
      {"bone object deactivated for a step, then activated", true, false},
      {"bone object deactivated and activated between two steps", true, true},
  };
  auto* p = MakePuppet({0, 0, 0});
  Frames(2);
  auto* legL = p->Bone("upperLegL")->GetComponent<physics::Rigidbody>();
  auto* legR = p->Bone("upperLegR")->GetComponent<physics::Rigidbody>();
  auto* head = p->Bone("head")->GetComponent<physics::Rigidbody>();
  auto* armL = p->Bone("upperArmL")->GetComponent<physics::Rigidbody>();
  ASSERT_TRUE(physics::Physics::GetIgnoreCollision(legL, legR));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    auto leave = [&](bool out) {
      if (c.objectNotBody) legL->object().SetActive(!out);
      else legL->SetEnabled(!out);
    };
    leave(true);
    EXPECT_FALSE(physics::Physics::GetIgnoreCollision(legL, legR));  // the world forgot it
    if (!c.sameFrame) {
      Frames(1);
      EXPECT_FALSE(physics::Physics::GetIgnoreCollision(legL, legR));  // not told while out
    }
    leave(false);
    Frames(1);
    EXPECT_TRUE(physics::Physics::GetIgnoreCollision(legL, legR));
    EXPECT_TRUE(physics::Physics::GetIgnoreCollision(head, armL));  // untouched pairs stay known
  }
}

}  // namespace
