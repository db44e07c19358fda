// The finger drag through scripted touches: where a touch may pick, the pull and
// the hand rule, the line and marker, the weights, and the two-character deaths.
#include <gtest/gtest.h>

#include "game/GameManager.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/puppet/PuppetController.h"
#include "platform/render/LineRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"
#include "ragdoll/DragHandler.h"
#include "ragdoll/GetCloseJoint.h"
#include "support/RagdollFixture.h"

using engine::Vec2;
using engine::Vec3;

namespace {

class DragHandlerTest : public testing_support::RagdollFixture {
 protected:
  GetCloseJoint* Picker() const { return handler_->_getCloseJoint.get(); }
  Vec3 Velocity(engine::Object* o) const { return o->GetComponent<physics::Rigidbody>()->velocity(); }
};

TEST_F(DragHandlerTest, TouchesInTheBottomTenthPickNothing) {
  const float band = 0.1f * float(ScreenHeight());
  struct Row {
    const char* why;
    float y;
    bool picks;
  };
  const Row rows[] = {
      {"exactly at 10 % of the height", band, false},
      {"below the band", band * 0.5f, false},
      {"just above the band", band + 1, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    TearDown();
    SetUp();
    Manager();
    Handler();
    // A bone within the picker's reach of any touch.
    Bone("Bone", {0, 0, 0});
    Steps(1);
    Picker()->jointRadius = 50;
    TouchDown({640, row.y});
    EXPECT_EQ(bool(Picker()->nearbyJointCollider), row.picks);
    TouchUp();
  }
}

TEST_F(DragHandlerTest, ReleaseResetsTheDistanceAndAHoldInTheBandStillGoesLimp) {
  Manager();
  Handler();
  auto* bone = Bone("Bone", {0, 0, 0});
  Puppet(0)->SetWeights(0.55f, 0.55f);
  Steps(1);
  TouchDown(ScreenOf(bone->position()));
  ASSERT_TRUE(Picker()->nearbyJointCollider);
  TouchMove(ScreenOf({1, 0, 0}));
  Steps(2);
  EXPECT_TRUE(handler_->lineRenderer->enabled) << "the line shows while pulling";
  EXPECT_TRUE(handler_->FingerPointer->activeSelf());
  // Point 0 is the joint where the last pull found it, one step back along its velocity.
  const Vec3 jointBeforeStep = bone->position() - Velocity(bone) * 0.02f;
  EXPECT_LT(engine::Distance(handler_->lineRenderer->GetPosition(0), jointBeforeStep), 0.01f);
  EXPECT_LT(engine::Distance(handler_->lineRenderer->GetPosition(1), {1, 0, 0}), 0.01f) << "point 1 is the finger";
  EXPECT_GT(handler_->forceApplied(), 0);
  EXPECT_FLOAT_EQ(Puppet(0)->pinWeight, 0.01f);
  EXPECT_FLOAT_EQ(Puppet(0)->muscleWeight, 0.35f);
  EXPECT_GT(Velocity(bone).x, 0) << "pulled toward the finger";

  TouchUp();
  EXPECT_EQ(Picker()->closestDistance, 3.4028235e38f);
  EXPECT_FALSE(handler_->lineRenderer->enabled);
  EXPECT_FALSE(handler_->FingerPointer->activeSelf());
  EXPECT_FLOAT_EQ(handler_->forceApplied(), 0);
  EXPECT_FLOAT_EQ(Puppet(0)->pinWeight, 0.55f);
  EXPECT_FLOAT_EQ(Puppet(0)->muscleWeight, 0.55f);
  EXPECT_TRUE(manager_->isDragOnScreen);

  // A hold starting in the bottom band: no new pick, no pull, but the puppet of
  // the last pick still goes limp.
  bone->GetComponent<physics::Rigidbody>()->SetVelocity({});
  TouchDown({640, 10});
  Steps(3);
  EXPECT_FALSE(handler_->lineRenderer->enabled);
  EXPECT_FLOAT_EQ(Puppet(0)->pinWeight, 0.01f);
  EXPECT_NEAR(Velocity(bone).Length(), 0, 1e-4f);
  TouchUp();
}

TEST_F(DragHandlerTest, PickAtExactlyTheAllowedDistanceDoesNotPull) {
  Manager();
  Handler();
  handler_->distanceAllowedForLine = 0.5f;
  auto* bone = Bone("Bone", {0, 0, 0});
  Steps(1);
  // The bone's origin lies exactly 0.5 from the touch point on the plane z = 0.
  TouchDown(ScreenOf({0.5f, 0, 0}));
  ASSERT_TRUE(Picker()->nearbyJointCollider);
  const float d = Picker()->closestDistance;
  Steps(3);
  if (d < 0.5f) {
    EXPECT_TRUE(handler_->lineRenderer->enabled);
  } else {
    EXPECT_FALSE(handler_->lineRenderer->enabled) << "distance " << d;
    EXPECT_NEAR(Velocity(bone).Length(), 0, 1e-4f);
  }
  EXPECT_FLOAT_EQ(Puppet(0)->pinWeight, 0.01f) << "the weights apply anyway";
  TouchUp();
}

TEST_F(DragHandlerTest, HandRulePushesTheRightBody) {
  struct Row {
    const char* why;
    bool parentCollider;
    bool grandparentCollider;
    int pushed;  // 0 hand, 1 parent, 2 grandparent
    bool modelFollows;
  };
  const Row rows[] = {
      {"parent without collider: the hand's own body", false, false, 0, false},
      {"grandparent without collider: the parent's body", true, false, 1, false},
      {"parent and grandparent with colliders: the grandparent's body, then the model follow", true, true, 2, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    TearDown();
    SetUp();
    Manager();
    Handler();
    handler_->leftHandName = "handL";
    handler_->isUpdatePos = true;
    engine::Object* follow = Create("Follow");
    follow->SetPosition({3, 0, 0});
    handler_->bodyPosition = follow;
    handler_->animatedSkin->SetPosition({-1, 2, 5});
    // Separate floating bodies in a chain; only the named ones carry colliders.
    engine::Object* grand = row.grandparentCollider ? Bone("upperArmL", {-2, 2, 0}) : Create("upperArmL", CharacterRoot(0));
    if (!row.grandparentCollider) grand->AddComponent<physics::Rigidbody>()->useGravity = false;
    engine::Object* parent = row.parentCollider ? Bone("lowerArmL", {-1, 1, 0}, 0, grand) : Create("lowerArmL", grand);
    if (!row.parentCollider) parent->AddComponent<physics::Rigidbody>()->useGravity = false;
    engine::Object* hand = Bone("handL", {0, 0, 0}, 0, parent);
    engine::Object* chain[] = {hand, parent, grand};
    Steps(1);
    TouchDown(ScreenOf(hand->position()));
    ASSERT_TRUE(Picker()->nearbyJointCollider);
    ASSERT_EQ(Picker()->nearbyJointCollider->object().name(), "handL");
    TouchMove(ScreenOf({0, -2, 0}));
    Steps(2);
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(chain[i]->name());
      if (i == row.pushed)
        EXPECT_LT(Velocity(chain[i]).y, -0.01f) << "pushed toward the finger";
      else
        EXPECT_NEAR(Velocity(chain[i]).Length(), 0, 1e-4f);
    }
    if (row.modelFollows)
      EXPECT_EQ(handler_->animatedSkin->position(), (Vec3{3, 2, 0}));
    else
      EXPECT_EQ(handler_->animatedSkin->position(), (Vec3{-1, 2, 5}));
    TouchUp();
  }
}

TEST_F(DragHandlerTest, HandWithoutColliderParentHasItsDampingShortened) {
  // Finger exactly on a moving hand: the force is only the damping term, which
  // for this hand is -V shortened to length F (nearly zero), against -V for a plain bone.
  Manager();
  Handler();
  handler_->leftHandName = "handL";
  auto* hand = Bone("handL", {0, 0, 0});
  auto* plain = Bone("plain", {3, 0, 0});
  Steps(1);
  struct Row {
    engine::Object* bone;
    bool damped;
  };
  for (Row row : {Row{hand, false}, Row{plain, true}}) {
    SCOPED_TRACE(row.bone->name());
    TouchDown(ScreenOf(row.bone->position()));
    ASSERT_EQ(&Picker()->nearbyJointCollider->object(), row.bone);
    row.bone->GetComponent<physics::Rigidbody>()->SetVelocity({0, 0, 2});  // along the view: the finger stays on it
    handler_->springForce = 0;  // F = 0: only damping remains
    Steps(3);
    const float vz = Velocity(row.bone).z;
    if (row.damped)
      EXPECT_LT(vz, 1.9f);
    else
      EXPECT_NEAR(vz, 2, 1e-3f);
    TouchUp();
    handler_->springForce = 100;
  }
}

TEST_F(DragHandlerTest, TwoCharactersFirstDeathAndReleaseOfBoth) {
  Manager(2);
  Handler(/*twoCharacters=*/true);
  Bone("Bone1", {-1, 0, 0}, 0);
  auto* bone2 = Bone("Bone2", {1, 0, 0}, 1);
  Puppet(0)->SetWeights(0.3f, 0.3f);
  Puppet(1)->SetWeights(0.3f, 0.3f);
  Steps(1);

  // Holding the second puppet makes only it limp; releasing restores both.
  TouchDown(ScreenOf(bone2->position()));
  ASSERT_EQ(Picker()->RagdollNo, 1);
  Steps(2);
  EXPECT_FLOAT_EQ(Puppet(1)->pinWeight, 0.01f);
  EXPECT_FLOAT_EQ(Puppet(0)->pinWeight, 0.3f);
  TouchUp();
  EXPECT_FLOAT_EQ(Puppet(0)->pinWeight, 0.55f);
  EXPECT_FLOAT_EQ(Puppet(1)->pinWeight, 0.55f);
  EXPECT_FLOAT_EQ(Puppet(1)->muscleWeight, 0.55f);

  // The second puppet dies first: the first puppet's controller and object go.
  handler_->KillPuppet();
  EXPECT_TRUE(handler_->isDead);
  EXPECT_FALSE(Puppet(0)->enabled());
  EXPECT_FALSE(handler_->animatedSkin->activeSelf());
  EXPECT_EQ(Deaths(), 1);
  Seconds(1.4f);
  EXPECT_TRUE(CharacterRoot(0)->activeSelf());
  Seconds(0.2f);
  EXPECT_FALSE(CharacterRoot(0)->activeSelf()) << "1.5 s after the first death";
  EXPECT_FALSE(handler_->isDead) << "the remaining character can be dragged again";

  // It can be picked and pulled, and its death is the second: isDead stays.
  TouchDown(ScreenOf(bone2->position()));
  EXPECT_EQ(&Picker()->nearbyJointCollider->object(), bone2);
  TouchUp();
  handler_->KillPuppet();
  EXPECT_EQ(Deaths(), 2);
  Seconds(2);
  EXPECT_TRUE(handler_->isDead);
}

TEST_F(DragHandlerTest, NothingWhileNotInGameplay) {
  Manager();
  Handler();
  manager_->isInGamePlay = false;
  auto* bone = Bone("Bone", {0, 0, 0});
  Steps(1);
  TouchDown(ScreenOf(bone->position()));
  EXPECT_FALSE(Picker()->nearbyJointCollider);
  TouchUp();
  EXPECT_FALSE(manager_->isDragOnScreen);
}

TEST_F(DragHandlerTest, APressOnAButtonIsLeftToTheUi) {
  Manager();
  Handler();
  auto* bone = Bone("Bone", {0, 0, 0});
  Vec2 at = ScreenOf(bone->position());
  E().AdoptSubsystem(std::make_unique<ui::UISystem>());  // after the fixture's input system
  engine::Object* canvas = Create("Canvas");
  canvas->AddComponent<ui::Canvas>();
  engine::Object* button = Create("Button", canvas);
  auto* rect = button->AddComponent<ui::RectTransform>();
  rect->anchorMin = rect->anchorMax = rect->pivot = {0, 0};
  rect->anchoredPosition = at - Vec2{50, 50};
  rect->sizeDelta = {100, 100};
  button->AddComponent<ui::Button>();
  Steps(1);

  TouchDown(at);
  EXPECT_FALSE(Picker()->nearbyJointCollider) << "the button over the bone takes the press";
  TouchUp();
  EXPECT_FALSE(manager_->isDragOnScreen) << "a button press is not the first drag";

  button->SetActive(false);
  TouchDown(at);
  EXPECT_TRUE(Picker()->nearbyJointCollider) << "without the button the same press picks the bone";
  TouchUp();
  EXPECT_TRUE(manager_->isDragOnScreen);
}

}  // namespace
