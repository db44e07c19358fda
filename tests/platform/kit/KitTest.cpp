// The active-ragdoll kit as the draggers and the death flow use it: limp at once,
// recovery 2 s after the request (never when dead), the fall measurement's reset
// and restart, and the death look.
#include <gtest/gtest.h>

#include "support/KitFixture.h"

namespace {

using testing_support::KitFixture;

class KitTest : public KitFixture {
 protected:
  // Every limb's joint drive spring (angular), root first.
  std::vector<float> Springs() {
    std::vector<float> out;
    for (auto* l : {root, legL, legR}) out.push_back(l->joint->slerpDrive.positionSpring);
    return out;
  }
  bool AllSlack() {
    for (float s : Springs())
      if (s != 0) return false;
    return true;
  }
  bool AllStrong() {
    for (float s : Springs())
      if (s <= 0) return false;
    return true;
  }
};

TEST_F(KitTest, LimbsFollowStrengthAndLimpMarking) {
  Frames(1);
  ASSERT_EQ(controller->limbs.size(), 3u);
  EXPECT_EQ(controller->rootLimb(), root);
  EXPECT_FLOAT_EQ(legL->joint->slerpDrive.positionSpring, legL->spring);
  legL->SetStrength(0.5f);
  EXPECT_FLOAT_EQ(legL->joint->slerpDrive.positionSpring, 0.5f * legL->spring);
  root->SetPositionStrength(0.25f);
  EXPECT_FLOAT_EQ(root->joint->yDrive.positionSpring, 0.25f * root->positionSpring);
  legL->MarkLimp(true);
  EXPECT_EQ(legL->joint->slerpDrive.positionSpring, 0);
  legL->MarkLimp(false);
  EXPECT_FLOAT_EQ(legL->joint->slerpDrive.positionSpring, 0.5f * legL->spring);
  legR->SetStrength(-3);  // bad input: slack, not negative
  EXPECT_EQ(legR->strength, 0);
  EXPECT_EQ(legR->joint->slerpDrive.positionSpring, 0);
}

TEST_F(KitTest, LimpAtOnceRecoveredTwoSecondsAfterTheRequestUnlessDead) {
  for (bool dead : {false, true}) {
    SCOPED_TRACE(dead ? "dead" : "alive");
    Frames(1);
    controller->SetLimp(true);
    EXPECT_TRUE(AllSlack());  // at once, not at the next step
    Seconds(0.5f);
    controller->RequestRecovery();
    EXPECT_TRUE(controller->recoveryPending());
    if (dead) controller->MarkDead();
    Seconds(1.9f);
    EXPECT_TRUE(controller->isLimp);
    EXPECT_TRUE(AllSlack());
    Seconds(0.2f);
    EXPECT_EQ(controller->isLimp, dead);
    EXPECT_EQ(AllStrong(), !dead);
    Seconds(2);
    EXPECT_EQ(controller->isLimp, dead);
  }
}

TEST_F(KitTest, NewRequestRestartsTheWaitAndGoingLimpCancelsIt) {
  Frames(1);
  controller->SetLimp(true);
  controller->RequestRecovery();
  Seconds(1.5f);
  controller->RequestRecovery();  // a second release
  Seconds(1.5f);
  EXPECT_TRUE(controller->isLimp);  // 3 s after the first, 1.5 s after the second
  Seconds(0.6f);
  EXPECT_FALSE(controller->isLimp);

  // A dragger writes the flag directly: applied at the next physics step, and it
  // cancels a recovery still waiting from an earlier release.
  controller->SetLimp(true);
  controller->RequestRecovery();
  Seconds(1);
  controller->SetLimp(false);
  controller->isLimp = true;
  Frames(1);
  EXPECT_TRUE(AllSlack());
  EXPECT_FALSE(controller->recoveryPending());
  Seconds(2);
  EXPECT_TRUE(controller->isLimp);
}

TEST_F(KitTest, FallMeasurementResetsAndRestarts) {
  Seconds(1);
  root->SetPositionStrength(0);  // let the character drop
  float yStart = root->object().position().y;
  controller->StartFall();
  EXPECT_TRUE(controller->fallStarted);
  Seconds(0.5f);
  EXPECT_GT(controller->fallDistance, 1.0f);  // about half a second of free fall
  EXPECT_NEAR(controller->fallDistance, yStart - root->object().position().y, 1e-3f);
  controller->ResetFall();
  EXPECT_FALSE(controller->fallStarted);
  EXPECT_EQ(controller->fallDistance, 0);
  Seconds(0.3f);
  EXPECT_EQ(controller->fallDistance, 0);  // not measuring
  float yRestart = root->object().position().y;
  controller->StartFall();
  Seconds(0.2f);
  float expected = yRestart - root->object().position().y;
  EXPECT_GT(expected, 0.3f);
  EXPECT_NEAR(controller->fallDistance, expected, 1e-3f);  // measured from the restart, not the first start
}

TEST_F(KitTest, DeathLookReleasesTheJointsAndPaintsEveryLimb) {
  auto death = render::Material::Create("death", {0.2f, 0.2f, 0.2f});
  colliderSwitch->deathMaterial = death;
  Seconds(1);
  float held = root->object().position().y;
  EXPECT_NEAR(held, 2, 0.2f);                             // the position drive holds the character up
  for (auto* l : {root, legL, legR}) l->body()->Sleep();  // at rest for long
  colliderSwitch->DeathLook();
  EXPECT_TRUE(AllSlack());
  EXPECT_EQ(root->joint->yDrive.positionSpring, 0);
  for (auto* l : {root, legL, legR}) {
    EXPECT_TRUE(l->isLimp);
    EXPECT_EQ(l->object().Find("Look")->GetComponent<render::MeshRenderer>()->material, death) << l->object().name();
  }
  Seconds(1.5f);
  EXPECT_LT(root->object().position().y, held - 1);  // nothing holds it up any more
  // A recovery after the death look does not bring strength back.
  controller->RequestRecovery();
  Seconds(2.5f);
  EXPECT_TRUE(AllSlack());
}

TEST_F(KitTest, DeathLookKicksEveryLimbUp) {
  colliderSwitch->upwardKick = 1.5f;
  Seconds(1);
  colliderSwitch->DeathLook();
  Frames(1);
  for (auto* l : {root, legL, legR}) EXPECT_GT(l->body()->velocity().y, 0.8f) << l->object().name();
}

TEST_F(KitTest, LimpPartsIsSlackWithoutDeath) {
  Frames(1);
  colliderSwitch->LimpParts();
  EXPECT_TRUE(AllSlack());
  EXPECT_FALSE(colliderSwitch->isDeathLook);
  EXPECT_FALSE(controller->IsDead());
  controller->RequestRecovery();
  Seconds(2.1f);
  EXPECT_TRUE(AllStrong());
}

// The game's own controller: its death flag is what counts as dead.
class GameCharacter : public kit::RagdollCharacterController {
 public:
  bool isFinish = false;
  static void Describe(engine::TypeBuilder<GameCharacter>& t) {
    t.Base<kit::RagdollCharacterController>().Field("isFinish", &GameCharacter::isFinish);
  }
  bool IsDead() const override { return isFinish; }
};

class DerivedKitTest : public KitTest {
 protected:
  kit::RagdollCharacterController* AddController(engine::Object* o) override {
    return o->AddComponent<GameCharacter>();
  }
};

TEST_F(DerivedKitTest, GameControllerDecidesDeathAndKeepsTheKitFields) {
  auto* game = static_cast<GameCharacter*>(controller);
  const auto& type = engine::TypeOf<GameCharacter>();
  EXPECT_NE(type.FindField("limbs"), nullptr);
  EXPECT_NE(type.FindField("isFinish"), nullptr);
  EXPECT_NE(type.FindOperation("Recover"), nullptr);  // the delayed call by name still resolves
  Frames(1);
  ASSERT_EQ(game->limbs.size(), 3u);
  game->SetLimp(true);
  game->RequestRecovery();
  Seconds(2.1f);
  EXPECT_FALSE(game->isLimp);  // alive: recovered through the delayed call by name
  game->SetLimp(true);
  game->RequestRecovery();
  Seconds(1);
  game->isFinish = true;  // died during the wait
  Seconds(1.5f);
  EXPECT_TRUE(game->isLimp);
  EXPECT_TRUE(AllSlack());
}

}  // namespace
