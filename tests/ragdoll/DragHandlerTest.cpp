// The finger drag through scripted touches: where a touch may pick, the pull and
// the hand rule, the line and marker, the weights, and the two-character deaths.
#include <gtest/gtest.h>

#include "game/GameManager.h"
#include "platform/physics/Collider.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/Rigidbody.h"
#include "platform/puppet/PuppetController.h"
#include "platform/render/LineRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FingerMarker.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"
#include "props/MineDestroy.h"
#include "ragdoll/CollisionCheckPuppet.h"
#include "ragdoll/DragHandler.h"
#include "ragdoll/GetCloseJoint.h"
#include "support/RagdollFixture.h"

using engine::Vec2;
using engine::Vec3;

namespace {

class DragHandlerTest : public testing_support::RagdollFixture {
 protected:
  // The picker belongs to the handler, so this is valid only after Handler() has run.
  GetCloseJoint* Picker() const { return handler_->_getCloseJoint.get(); }
  Vec3 Velocity(engine::Object* o) const { return o->GetComponent<physics::Rigidbody>()->velocity(); }
};

TEST_F(DragHandlerTest, TouchesInTheBottomTenthPickNothing) {
  // The edge belongs to the band. On a screen 720 high the band would end at 72, and the rows
  // would touch at 72, 36 and 73, of which only 73 may pick.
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
    // With a reach this large the touch's distance from the bone no longer matters, and only the
    // band decides whether there is a pick.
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
  // These are the same weights that a release sets, so the limp values seen during the drag stand
  // out against them.
  Puppet(0)->SetWeights(0.55f, 0.55f);
  Steps(1);
  TouchDown(ScreenOf(bone->position()));
  ASSERT_TRUE(Picker()->nearbyJointCollider);
  // The finger moves straight along +x, so the pull can be checked on the x velocity alone.
  TouchMove(ScreenOf({1, 0, 0}));
  Steps(2);
  EXPECT_TRUE(handler_->lineRenderer->enabled) << "the line shows while pulling";
  EXPECT_TRUE(handler_->FingerPointer->activeSelf());
  // Point 0 is the joint where the last pull found it, one step back along its velocity.
  const Vec3 jointBeforeStep = bone->position() - Velocity(bone) * 0.02f;
  EXPECT_LT(engine::Distance(handler_->lineRenderer->GetPosition(0), jointBeforeStep), 0.01f);
  EXPECT_LT(engine::Distance(handler_->lineRenderer->GetPosition(1), {1, 0, 0}), 0.01f) << "point 1 is the finger";
  EXPECT_GT(handler_->forceApplied(), 0);
  // While held, the puppet's pin weight drops almost to nothing, but its muscle weight stays at
  // 0.35. The two are lowered to different values, not scaled together.
  EXPECT_FLOAT_EQ(Puppet(0)->pinWeight, 0.01f);
  EXPECT_FLOAT_EQ(Puppet(0)->muscleWeight, 0.35f);
  EXPECT_GT(Velocity(bone).x, 0) << "pulled toward the finger";

  TouchUp();
  // This is the largest finite float. Any real distance is smaller, so the next touch can pick a
  // joint however far away the last one was.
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
  // At y = 10 the touch lies in the bottom band. The bone was stopped just before, so any speed it
  // has afterwards would come from a pull.
  TouchDown({640, 10});
  Steps(3);
  EXPECT_FALSE(handler_->lineRenderer->enabled);
  // The handler still uses the puppet of the earlier pick here, so a release must not be taken to
  // forget which puppet was held.
  EXPECT_FLOAT_EQ(Puppet(0)->pinWeight, 0.01f);
  EXPECT_NEAR(Velocity(bone).Length(), 0, 1e-4f);
  TouchUp();
}

TEST_F(DragHandlerTest, TheLineAndMarkerShowFromTheFirstPullingStepOnly) {
  struct Row {
    const char* why;
    Vec3 touch;  // where the touch starts, on the stage plane
    bool pulls;
  };
  // The limit is set to 0.5 below. A touch 0.2 away is inside it, 0.9 is near enough to pick but
  // too far to pull, and 5 is outside the picker's reach.
  const Row rows[] = {
      {"a pick in reach pulls from the next step", {0.2f, 0, 0}, true},
      {"a pick beyond the allowed distance never pulls", {0.9f, 0, 0}, false},
      {"a touch that picks nothing", {5, 0, 0}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    TearDown();
    SetUp();
    Manager();
    Handler();
    // This limits pulling and not picking, which is what separates the second row from the third.
    handler_->distanceAllowedForLine = 0.5f;
    Bone("Bone", {0, 0, 0});
    // The marker is fetched anew for each row, because the handler and everything it owns were
    // rebuilt.
    engine::Object* marker = handler_->FingerPointer.get();
    Steps(1);
    EXPECT_FALSE(marker->activeInHierarchy()) << "hidden before any touch";
    EXPECT_FALSE(handler_->lineRenderer->enabled);
    // The first touch of the scene load: nothing is shown until a pull.
    TouchDown(ScreenOf(row.touch));
    // Picking happens in the touch frame and pulling in the physics step after it, so the marker
    // must still be hidden between the two.
    EXPECT_FALSE(marker->activeInHierarchy()) << "the touch frame has not pulled yet";
    Steps(1);
    EXPECT_EQ(marker->activeInHierarchy(), row.pulls);
    EXPECT_EQ(handler_->lineRenderer->enabled, row.pulls);
    // Moving the finger must not change the outcome either: a touch that did not pull at first
    // still shows nothing after the move.
    TouchMove(ScreenOf(row.touch + Vec3{0.1f, 0.1f, 0}));
    EXPECT_EQ(marker->activeInHierarchy(), row.pulls) << "while held";
    if (row.pulls) {
      EXPECT_TRUE(marker->GetComponent<ui::FingerMarker>()->shown());
      // The marker's position is in screen pixels, so the world point is projected before
      // comparing, with half a pixel of tolerance.
      const Vec2 at = ScreenOf(row.touch + Vec3{0.1f, 0.1f, 0});
      EXPECT_NEAR(marker->position().x, at.x, 0.5f) << "it follows the finger";
      EXPECT_NEAR(marker->position().y, at.y, 0.5f);
    }
    TouchUp();
    EXPECT_FALSE(marker->activeInHierarchy());
  }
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
  // The touch goes from world to screen and back, so rounding can leave the distance slightly
  // under or over 0.5. The test reads the value actually stored and expects a pull only if it is
  // strictly smaller than the limit.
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
    // This is an index into `chain` below, which lists the bodies in the same order.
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
    // The hand rule goes by name, so the picked bone must carry exactly this name.
    handler_->leftHandName = "handL";
    handler_->isUpdatePos = true;
    engine::Object* follow = Create("Follow");
    follow->SetPosition({3, 0, 0});
    handler_->bodyPosition = follow;
    // Every coordinate differs from the follow object's, so the final {3, 2, 0} shows where each
    // one came from: x is taken from the follow object, y is the model's own, and z is flattened.
    handler_->animatedSkin->SetPosition({-1, 2, 5});
    // Separate floating bodies in a chain; only the named ones carry colliders.
    engine::Object* grand =
        row.grandparentCollider ? Bone("upperArmL", {-2, 2, 0}) : Create("upperArmL", CharacterRoot(0));
    // The body is there even without a collider, so a push on the wrong object would show as
    // movement. Gravity is off so that a body nobody pushes stays at rest.
    if (!row.grandparentCollider) grand->AddComponent<physics::Rigidbody>()->useGravity = false;
    engine::Object* parent = row.parentCollider ? Bone("lowerArmL", {-1, 1, 0}, 0, grand) : Create("lowerArmL", grand);
    if (!row.parentCollider) parent->AddComponent<physics::Rigidbody>()->useGravity = false;
    engine::Object* hand = Bone("handL", {0, 0, 0}, 0, parent);
    engine::Object* chain[] = {hand, parent, grand};
    Steps(1);
    TouchDown(ScreenOf(hand->position()));
    ASSERT_TRUE(Picker()->nearbyJointCollider);
    // The chain's bones lie apart, so the touch must have found the hand itself and not its
    // parent.
    ASSERT_EQ(Picker()->nearbyJointCollider->object().name(), "handL");
    // The finger goes straight down, so the body that is pushed gains a negative y velocity.
    TouchMove(ScreenOf({0, -2, 0}));
    Steps(2);
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(chain[i]->name());
      if (i == row.pushed) EXPECT_LT(Velocity(chain[i]).y, -0.01f) << "pushed toward the finger";
      else EXPECT_NEAR(Velocity(chain[i]).Length(), 0, 1e-4f);
    }
    if (row.modelFollows) EXPECT_EQ(handler_->animatedSkin->position(), (Vec3{3, 2, 0}));
    else EXPECT_EQ(handler_->animatedSkin->position(), (Vec3{-1, 2, 5}));
    TouchUp();
  }
}

TEST_F(DragHandlerTest, HandWithoutColliderParentHasItsDampingShortened) {
  // Finger exactly on a moving hand: the force is only the damping term, which
  // for this hand is -V shortened to length F (nearly zero), against -V for a plain bone.
  Manager();
  Handler();
  handler_->leftHandName = "handL";
  // The two bones are 3 apart, so a touch on one does not pick the other.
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
    // The speed is set after the pick, so the drag itself has to deal with it.
    row.bone->GetComponent<physics::Rigidbody>()->SetVelocity({0, 0, 2});  // along the view: the finger stays on it
    // With no spring force the hand's damping is cut to length 0, and it keeps its 2 m/s. The
    // plain bone gets the full damping against its velocity and must fall below 1.9 within three
    // steps.
    handler_->springForce = 0;                                             // F = 0: only damping remains
    Steps(3);
    const float vz = Velocity(row.bone).z;
    if (row.damped) EXPECT_LT(vz, 1.9f);
    else EXPECT_NEAR(vz, 2, 1e-3f);
    TouchUp();
    // Both rows share one handler, so the spring is given a force again before the next bone is
    // picked.
    handler_->springForce = 100;
  }
}

TEST_F(DragHandlerTest, TwoCharactersHoldingOneMakesItLimpAndReleasingRestoresBoth) {
  Manager(2);
  Handler(/*twoCharacters=*/true);
  Bone("Bone1", {-1, 0, 0}, 0);
  auto* bone2 = Bone("Bone2", {1, 0, 0}, 1);
  // The starting weights differ from the 0.55 checked after the release. This shows that a release
  // writes fixed weights to both puppets and does not bring back what they had before.
  Puppet(0)->SetWeights(0.3f, 0.3f);
  Puppet(1)->SetWeights(0.3f, 0.3f);
  Steps(1);

  TouchDown(ScreenOf(bone2->position()));
  ASSERT_EQ(Picker()->RagdollNo, 1);
  Steps(2);
  EXPECT_FLOAT_EQ(Puppet(1)->pinWeight, 0.01f);
  // Only the held puppet goes limp. The other keeps its weights until the release.
  EXPECT_FLOAT_EQ(Puppet(0)->pinWeight, 0.3f);
  TouchUp();
  EXPECT_FLOAT_EQ(Puppet(0)->pinWeight, 0.55f);
  EXPECT_FLOAT_EQ(Puppet(1)->pinWeight, 0.55f);
  EXPECT_FLOAT_EQ(Puppet(1)->muscleWeight, 0.55f);
}

// A two-character stage: each puppet dies by its own bone (a fatal joint, a hard
// prop thrown at it, or a single-use mine of its own), in either order, the
// second death early or late.
TEST_F(DragHandlerTest, TwoCharactersEachDeathTakesThePuppetThatDiedAndCounts) {
  enum class Killer { FatalJoint, HardHit, Mine };
  struct Row {
    const char* why;
    Killer killer;
    int first;          // puppet that dies first
    float secondAfter;  // seconds after the first death that the second is set off
  };
  // The follow-up comes 1.5 s after a death. A second death at 0.3 s therefore falls before it,
  // and one at 2 s falls after it, when the survivor can be dragged again.
  const Row rows[] = {
      {"second puppet first, the other later", Killer::FatalJoint, 1, 2.0f},
      {"first puppet first, the other later", Killer::FatalJoint, 0, 2.0f},
      {"second puppet first, the other within the follow-up", Killer::FatalJoint, 1, 0.3f},
      {"hard hits: second puppet first, the other within the follow-up", Killer::HardHit, 1, 0.3f},
      {"mines: second puppet first, the other later", Killer::Mine, 1, 2.0f},
      {"mines: the other within the follow-up", Killer::Mine, 1, 0.3f},
      {"mines: first puppet first, the other within the follow-up", Killer::Mine, 0, 0.3f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    TearDown();
    SetUp();
    Manager(2);
    Handler(/*twoCharacters=*/true);
    // For hard hits the limit is far below the prop's speed of about 6 m/s. For the other killers
    // it is out of reach, so a chance collision cannot add a death.
    handler_->RagdollbreakForce = row.killer == Killer::HardHit ? 1.0f : 1e9f;  // only the chosen killer kills
    engine::Object* bones[2] = {Bone("Bone0", {-2, 0, 0}, 0), Bone("Bone1", {2, 0, 0}, 1)};
    engine::Object* mines[2] = {nullptr, nullptr};
    if (row.killer == Killer::Mine)
      for (int n = 0; n < 2; ++n) {
        // Each mine sits 2 m outside its own bone, at x = -4 for the bone at -2 and x = 4 for the
        // bone at 2, so a bone moving to its mine goes away from the other puppet.
        mines[n] = Box("Mine" + std::to_string(n), {n == 0 ? -4.0f : 4.0f, 0, 0}, {0.5f, 0.5f, 0.5f}, "Default");
        mines[n]->AddComponent<MineDestroy>();
      }
    Steps(1);
    // Sets off the death of puppet n and steps until it is reported.
    auto kill = [&](int n) {
      // Deaths are counted from the current number, so the same helper works for the first and the
      // second death.
      const int before = Deaths();
      if (row.killer == Killer::FatalJoint) {
        bones[n]->GetComponent<CollisionCheckPuppet>()->isJointBroke = true;
        bones[n]->AddComponent<physics::HingeJoint>()->breakForce = 0;  // breaks at the next step
      } else if (row.killer == Killer::HardHit) {
        // The prop starts 1.5 above the bone and comes down at 6 m/s, so it arrives in about a
        // quarter of a second, well within the steps allowed below.
        const Vec3 from = bones[n]->position() + Vec3{0, 1.5f, 0};
        auto* prop = Box("Prop" + std::to_string(n), from, {0.3f, 0.3f, 0.3f}, "HitObject", 1, true);
        prop->GetComponent<physics::Rigidbody>()->SetVelocity({0, -6, 0});
      } else {
        auto* body = bones[n]->GetComponent<physics::Rigidbody>();
        // The bone is sent to its mine at 4 m/s and covers the 2 m in about half a second.
        body->SetVelocity((mines[n]->position() - bones[n]->position()).Normalized() * 4);
      }
      // The loop stops at the step that reports the death, so the checks after it see the state
      // right then. The limit of 100 steps, or 2 s, keeps a missing death from hanging the test.
      for (int i = 0; i < 100 && Deaths() == before; ++i) Steps(1);
      ASSERT_EQ(Deaths(), before + 1) << "puppet " << n << " died";
    };
    const int first = row.first, other = 1 - row.first;

    kill(first);
    EXPECT_TRUE(handler_->isDead);
    EXPECT_FALSE(Puppet(first)->enabled()) << "the puppet that died goes limp";
    EXPECT_TRUE(Puppet(other)->enabled()) << "the living one keeps standing";

    const float toFollowUp = DragHandler::kFollowUpSeconds + 0.05f;
    if (row.secondAfter < DragHandler::kFollowUpSeconds) {
      Seconds(row.secondAfter);
      kill(other);  // while the handler is still dead from the first death
      // With a second death at 0.3 s this waits another 1.25 s, so the first follow-up is due
      // while that of the second puppet is still to come.
      Seconds(toFollowUp - row.secondAfter);
      EXPECT_FALSE(CharacterRoot(first)->activeSelf());
      EXPECT_TRUE(handler_->isDead) << "both are dead: no drag resumes";
    } else {
      Seconds(toFollowUp);
      EXPECT_FALSE(CharacterRoot(first)->activeSelf()) << "1.5 s later the dead puppet goes";
      EXPECT_TRUE(CharacterRoot(other)->activeSelf()) << "the living one stays";
      EXPECT_FALSE(handler_->isDead) << "the living one can be dragged again";
      // The dead puppet's objects are inactive but still exist, so its bone can still give the
      // place to touch.
      TouchDown(ScreenOf(bones[first]->position()));
      EXPECT_FALSE(Picker()->nearbyJointCollider) << "the dead one can no longer be picked";
      TouchUp();
      TouchDown(ScreenOf(bones[other]->position()));
      ASSERT_TRUE(Picker()->nearbyJointCollider);
      EXPECT_EQ(&Picker()->nearbyJointCollider->object(), bones[other]);
      EXPECT_EQ(Picker()->RagdollNo, other);
      TouchUp();
      // This is the rest of the 2 s, about 0.45 s, since the wait for the follow-up has already
      // used 1.55 s.
      Seconds(row.secondAfter - toFollowUp);
      kill(other);
    }
    EXPECT_EQ(Deaths(), 2) << "each puppet's death counts once";
    EXPECT_FALSE(Puppet(other)->enabled());
    EXPECT_TRUE(manager_->IsInvoking("LevelComplete")) << "the quota of 2 is met";
    // Two seconds is longer than the follow-up delay, so the second puppet's own follow-up has run
    // by the time of the checks.
    Seconds(2);
    EXPECT_TRUE(handler_->isDead) << "after the second death the handler stays dead";
    EXPECT_FALSE(CharacterRoot(other)->activeSelf()) << "its follow-up takes the second puppet too";
    EXPECT_EQ(Deaths(), 2) << "a dead puppet dies once";
  }
}

TEST_F(DragHandlerTest, NothingWhileNotInGameplay) {
  Manager();
  Handler();
  // The flag is cleared before the touch, so the same press that would otherwise pick the bone
  // must be ignored from the start.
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
  // With anchors and pivot at the lower left corner, the anchored position is the button's own
  // lower left corner. Moving it 50 back on both axes centres the 100 by 100 button on the touch:
  // a touch at (640, 360) lies in the middle of 590 to 690 by 310 to 410.
  rect->SetAnchors({0, 0}, {0, 0});
  rect->SetPivot({0, 0});
  rect->SetAnchoredPosition(at - Vec2{50, 50});
  rect->SetSizeDelta({100, 100});
  button->AddComponent<ui::Button>();
  Steps(1);

  TouchDown(at);
  EXPECT_FALSE(Picker()->nearbyJointCollider) << "the button over the bone takes the press";
  TouchUp();
  EXPECT_FALSE(manager_->isDragOnScreen) << "a button press is not the first drag";

  // Only the button changes between the two presses, so the second one proves that the bone was
  // within reach all along.
  button->SetActive(false);
  TouchDown(at);
  EXPECT_TRUE(Picker()->nearbyJointCollider) << "without the button the same press picks the bone";
  TouchUp();
  EXPECT_TRUE(manager_->isDragOnScreen);
}

}  // namespace
