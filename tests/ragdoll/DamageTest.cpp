// The damage watcher: hard hits against "HitObject" props, fatal and harmless
// joint breaks, and the follower that flattens z.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "game/GameManager.h"
#include "platform/physics/Collision.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Lighting.h"
#include "platform/render/ParticleSystem.h"
#include "ragdoll/CollisionCheckPuppet.h"
#include "ragdoll/DragHandler.h"
#include "ragdoll/ImpactSparks.h"
#include "ragdoll/UpdatePos.h"
#include "support/RagdollFixture.h"

using engine::Vec3;

namespace {

// Records the impact speed of the first contact its object takes.
class ImpactRecorder : public engine::Component {
 public:
  // Minus one means no contact yet. A vector's length is not negative, so the first contact
  // replaces it even when the speed is 0.
  float firstSpeed = -1;
  void OnCollisionEnter(const physics::Collision& c) override {
    // Later contacts, such as a bounce or the bone settling, leave the stored value alone, so it
    // stays the speed of the landing itself.
    if (firstSpeed < 0) firstSpeed = c.relativeVelocity.Length();
  }
};

class DamageTest : public testing_support::RagdollFixture {
 protected:
  // Drops a bone from `height` above the top of a static floor on `floorLayer`;
  // returns the impact speed the bone saw.
  float DropBone(float height, const std::string& floorLayer, float breakForce) {
    // The handler must already exist here, so a test calls Handler() before it drops anything.
    handler_->RagdollbreakForce = breakForce;
    // The box is 1 thick and centred at y = -0.5, which puts its top at y = 0. Heights are counted
    // from there.
    Box("Floor", {0, -0.5f, 0}, {4, 1, 4}, floorLayer);
    // The bone is created with floating off so that gravity pulls it down. The extra 0.1 lifts its
    // centre so that the free fall before contact is about `height`.
    auto* bone = Bone("Bone", {0, height + 0.1f, 0}, 0, nullptr, true, /*floating=*/false);
    auto* rec = bone->AddComponent<ImpactRecorder>();
    // The fall time is sqrt(2h/g). For 2 m that is about 0.64 s, and the added 0.2 s lets the
    // contact and its effects happen before the caller checks them.
    Seconds(std::sqrt(2 * height / 9.81f) + 0.2f);
    return rec->firstSpeed;
  }
};

// The test measures the speed first and then builds its thresholds from it, so the row at the
// exact threshold does not depend on a speed written by hand.
TEST_F(DamageTest, HitSpeedAgainstTheThreshold) {
  // The impact speed of a 2 m drop, measured once; the runs are deterministic, so
  // the same drop hits at the same speed against each threshold.
  float speed = 0;
  {
    Manager();
    Handler();
    // The huge threshold keeps this drop from killing, which leaves a plain measurement of the
    // speed.
    speed = DropBone(2, "HitObject", 1e9f);
    // Free fall gives sqrt(39.24), about 6.26 m/s. The tolerance leaves room for a simulation that
    // moves in fixed steps.
    ASSERT_NEAR(speed, std::sqrt(2 * 9.81f * 2), 0.5f);
    EXPECT_EQ(Deaths(), 0);
  }
  struct Row {
    const char* why;
    const char* floorLayer;
    float threshold;
    bool dies;
  };
  // With a speed of about 6.26 the thresholds come to 6.26, 5.64, 0 and 6.27. The first row shows
  // that the comparison includes equality. The last three use threshold 0, so only the floor's
  // layer can save the bone.
  const Row rows[] = {
      {"exactly at the threshold kills", "HitObject", speed, true},
      {"below the impact speed kills", "HitObject", speed * 0.9f, true},
      {"threshold 0: any hard contact kills", "HitObject", 0, true},
      {"just above the impact speed survives", "HitObject", speed * 1.001f, false},
      {"fast hit on a plain floor never kills", "Default", 0, false},
      {"fast hit on a DragOnly floor never kills", "DragOnly", 0, false},
      {"fast hit on another puppet's bone never kills", "Ragdoll", 0, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    // googletest calls SetUp and TearDown once per test, not per row. Each row therefore tears
    // down the previous world and builds a new one, and the last SetUp is matched by the
    // framework's own TearDown.
    TearDown();
    SetUp();
    Manager();
    Handler();
    float seen = DropBone(2, row.floorLayer, row.threshold);
    // This also proves that the bone really landed in the rows that expect no death, so surviving
    // there is not a missed contact.
    EXPECT_FLOAT_EQ(seen, speed) << "same drop, same impact";
    EXPECT_EQ(handler_->isDead, row.dies);
    EXPECT_EQ(Deaths(), row.dies ? 1 : 0);
  }
}

TEST_F(DamageTest, HardHitsSparkWhereTheyLandAndLowQualityHasNoSparks) {
  // A 2 m drop lands at about 6.3 m/s.
  struct Row {
    const char* why;
    float height;
    const char* floorLayer;
    float breakForce;
    render::Quality quality;
    bool sparks;
  };
  // At about 6.3 m/s a threshold of 8 is not reached but is close, while 5 is passed and kills. A
  // drop of 0.3 m lands at only about 2.4 m/s: that is above its threshold of 0.5, yet it must
  // give no sparks, so closeness to the threshold alone is not enough.
  const Row rows[] = {
      {"near the killing speed on a hard prop", 2, "HitObject", 8, render::Quality::High, true},
      {"a killing hit sparks too", 2, "HitObject", 5, render::Quality::Medium, true},
      {"low quality: no sparks", 2, "HitObject", 8, render::Quality::Low, false},
      {"far below the killing speed", 2, "HitObject", 1e9f, render::Quality::High, false},
      {"a soft landing, whatever the killing speed", 0.3f, "HitObject", 0.5f, render::Quality::High, false},
      {"a plain floor is not hard", 2, "Default", 8, render::Quality::High, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    TearDown();
    SetUp();
    // The quality is set through a free function, not on the fixture's objects, so each row sets
    // its own value before anything lands.
    render::SetCurrentQuality(row.quality);
    Manager();
    Handler();
    DropBone(row.height, row.floorLayer, row.breakForce);
    std::vector<engine::Object*> sprays;
    // Sprays are looked for by name among the scene's roots, so a spray parented under another
    // object would not be found.
    for (engine::Object* o : E().activeScene().roots())
      if (o->name() == "HitSparks") sprays.push_back(o);
    if (!row.sparks) {
      EXPECT_TRUE(sprays.empty());
      continue;
    }
    ASSERT_EQ(sprays.size(), 1u) << "one spray per impact";
    EXPECT_NEAR(sprays[0]->position().y, 0, 0.15f) << "on the floor's top, where the bone landed";
    EXPECT_GT(sprays[0]->GetComponent<render::ParticleSystem>()->particleCount(), 0);
    // The raw pointer must not be used once the spray has been destroyed. The Ref can still be
    // tested then, and it reads as false.
    engine::Ref<engine::Object> spray(sprays[0]);
    Seconds(ImpactSparks::kLifeSeconds + 0.1f);
    EXPECT_FALSE(spray) << "the spray goes when its sparks are spent";
  }
  // The quality is put back so that later tests do not depend on which row came last.
  render::SetCurrentQuality(render::Quality::High);
}

TEST_F(DamageTest, AFastPropHittingARestingBoneCounts) {
  Manager();
  Handler();
  // The ball arrives at about 12 m/s, well above this threshold.
  handler_->RagdollbreakForce = 5;
  Bone("Bone", {0, 0, 0});
  // The ball starts 2 m to the left of the bone. At 12 m/s it needs less than 0.2 s to get there,
  // so the half second below is enough.
  auto* ball = Box("Ball", {-2, 0, 0}, {0.3f, 0.3f, 0.3f}, "HitObject", 1, true);
  Steps(1);
  // Here only the prop moves and the bone rests, the reverse of the drops, so the hit has to be
  // judged by relative speed and not by the bone's own.
  ball->GetComponent<physics::Rigidbody>()->SetVelocity({12, 0, 0});
  Seconds(0.5f);
  EXPECT_TRUE(handler_->isDead);
  EXPECT_EQ(Deaths(), 1);
}

TEST_F(DamageTest, JointBreaksKillOnlyMarkedBones) {
  struct Row {
    const char* why;
    bool isJointBroke;
    bool withHandler;
    bool dies;
  };
  const Row rows[] = {
      {"fatal joint", true, true, true},
      {"non-fatal joint, however hard it broke", false, true, false},
      {"fatal joint on a bone without a handler", true, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    TearDown();
    SetUp();
    Manager();
    Handler();
    auto* chest = Bone("Chest", {0, 1, 0});
    // With a handler, the null parent leaves the arm where the fixture puts bones by default.
    // Without one, the arm hangs under a separate object that has no handler above it, although a
    // handler still exists in the scene.
    engine::Object* armParent = row.withHandler ? nullptr : Create("Loose");
    auto* arm = Bone("Arm", {0.4f, 1, 0}, 0, armParent);
    // The mark is set before the first step, because the joint already breaks during the steps
    // below.
    arm->GetComponent<CollisionCheckPuppet>()->isJointBroke = row.isJointBroke;
    auto* hinge = arm->AddComponent<physics::HingeJoint>();
    hinge->connectedBody = chest->GetComponent<physics::Rigidbody>();
    hinge->breakForce = 0;  // breaks at the next step
    engine::Ref<physics::HingeJoint> joint(hinge);
    Steps(3);
    // The joint counts as broken if it has been destroyed or if it is merely inactive, so the test
    // does not depend on which of the two happens.
    EXPECT_FALSE(joint && joint->active()) << "the joint broke";
    EXPECT_EQ(handler_->isDead, row.dies);
    EXPECT_EQ(Deaths(), row.dies ? 1 : 0);
  }
}

TEST_F(DamageTest, SecondKillIsIgnoredAndReportedOnce) {
  // With a quota of 3 a single character cannot finish the level, and a death counted twice would
  // show up as 2.
  Manager(3);
  Handler();
  // At threshold 0 the landing alone would kill, so both causes of death really occur in this
  // test.
  handler_->RagdollbreakForce = 0;
  auto* chest = Bone("Chest", {0, 1, 0});
  chest->GetComponent<CollisionCheckPuppet>()->isJointBroke = true;
  auto* hinge = chest->AddComponent<physics::HingeJoint>();
  hinge->breakForce = 0;
  Box("Floor", {0, -0.5f, 0}, {4, 1, 4}, "HitObject");
  // This bone was created floating, so gravity is switched on by hand. From y = 1 it reaches the
  // floor in less than half a second, well inside the wait.
  chest->GetComponent<physics::Rigidbody>()->useGravity = true;
  Seconds(1.2f);  // the joint breaks first, then the bone lands on the hard floor
  EXPECT_TRUE(handler_->isDead);
  EXPECT_EQ(Deaths(), 1);
}

TEST_F(DamageTest, UpdatePosFlattensZ) {
  auto* target = Create("Target");
  auto* followed = Create("Followed");
  auto* follow = Create("Follow")->AddComponent<UpdatePos>();
  follow->targetPos = target;
  follow->parentPos = followed;
  for (Vec3 p : {Vec3{1, 2, 3}, Vec3{-4, 0.5f, -7}, Vec3{0, 0, 0}}) {
    followed->SetPosition(p);
    Frames(1);
    // The comparison is exact: x and y must be copied unchanged, and z must be 0 whatever the
    // followed object's z is.
    EXPECT_EQ(target->position(), (Vec3{p.x, p.y, 0}));
  }
}

// The follower re-places an unmoved target by its kept local position. Each row
// changes something (or nothing) before a frame; after it the target must hold
// exactly the local position worked out through its parents from the followed
// x and y, and it must count as moved.
TEST_F(DamageTest, UpdatePosPlacesExactlyAsThroughTheParentsWhateverMoved) {
  // Two levels of rotation and an uneven scale make the target's local position differ from its
  // world position, so a follower that mixed up the two would fail.
  auto* top = Create("Top");
  top->SetPosition({0.3f, -1.7f, 2.9f});
  top->SetLocalRotation(engine::Quat::Euler(10, 35, -20));
  auto* holder = Create("Holder", top);
  holder->SetLocalPosition({1.1f, 0.2f, -0.7f});
  holder->SetLocalRotation(engine::Quat::Euler(-25, 5, 60));
  holder->SetLocalScale({1.3f, 0.7f, 2.1f});
  auto* other = Create("Other");
  other->SetPosition({-2, 1, 0.5f});
  auto* target = Create("Target", holder);
  auto* spare = Create("Spare", holder);
  auto* followed = Create("Followed");
  followed->SetPosition({0.37f, 1.91f, -0.83f});
  auto* follow = Create("Follow")->AddComponent<UpdatePos>();
  follow->targetPos = target;
  follow->parentPos = followed;

  // The rows run in order on the same objects with no reset in between, so each one starts from
  // what the rows before it left. Reordering them changes what they test: "nothing moved on the
  // root" only makes sense right after the target became a root.
  const struct {
    const char* change;
    std::function<void()> apply;
  } rows[] = {
      {"first frame", [] {}},
      {"nothing moved", [] {}},
      {"nothing moved again", [] {}},
      {"the followed object moved",
       [&] {
         followed->SetPosition({-1.23f, 0.61f, 4.4f});
       }},
      {"the followed object moved in z only",
       [&] {
         // Only z differs from the row before, and z is flattened, so the expected position stays
         // the same.
         followed->SetPosition({-1.23f, 0.61f, -9});
       }},
      {"the target was moved by other code",
       [&] {
         // This overwrites the position the follower kept, and the next frame must put the target
         // back.
         target->SetLocalPosition({5, 5, 5});
       }},
      {"the target's parent turned", [&] { holder->SetLocalRotation(engine::Quat::Euler(40, -15, 3)); }},
      {"the target's parent was scaled",
       [&] {
         holder->SetLocalScale({0.9f, 1.6f, 1.2f});
       }},
      {"the top of the hierarchy moved",
       [&] {
         top->SetPosition({-0.4f, 2.2f, 1.3f});
       }},
      {"the target was moved to another parent", [&] { target->SetParent(other, true); }},
      {"the target became a root", [&] { target->SetParent(nullptr, false); }},
      {"nothing moved on the root", [] {}},
      {"the target was moved back under the parent", [&] { target->SetParent(holder, false); }},
      {"another object became the target", [&] { follow->targetPos = spare; }},
      {"nothing moved on the other target", [] {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.change);
    row.apply();
    // The target is read after the change, because one row swaps it for another object.
    engine::Object* placed = follow->targetPos.get();
    // The version is also read after the change, so a rise can only come from the follower's frame
    // and not from the row's own edit.
    const std::uint64_t before = placed->transformVersion();
    Frames(1);
    const Vec3 p = followed->position();
    const Vec3 at{p.x, p.y, 0};
    // A root has no parent to convert through, so its local position is the world position itself.
    const Vec3 local = placed->parent() ? placed->parent()->InverseTransformPoint(at) : at;
    EXPECT_TRUE(engine::SameBits(placed->localPosition(), local));
    EXPECT_GT(placed->transformVersion(), before);
  }
}

}  // namespace
