// The lethal hazards as a player sees them: who dies, what is spent, what shows.
#include <gtest/gtest.h>

#include "game/GameManager.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Rigidbody.h"
#include "platform/puppet/PuppetController.h"
#include "platform/render/MeshRenderer.h"
#include "props/AcidBoiller.h"
#include "props/LightningCycle.h"
#include "props/MineDestroy.h"
#include "props/PropAnimation.h"
#include "props/ThunderBlast.h"
#include "props/Trap.h"
#include "props/Treadmill.h"
#include "ragdoll/DragHandler.h"
#include "ragdoll/GetDragHandlerRef.h"
#include "support/RagdollFixture.h"

using engine::Vec3;

namespace {

// Runs each hazard component through real physics steps. A test builds the hazard as a box or
// trigger, sends a prop or a puppet bone into it, lets simulated time pass, then reads the
// handler's isDead, the Deaths() count and the hazard's own state. Objects get a step after
// creation before they are launched or teleported. Props show what a hazard ignores or wastes
// itself on, and bones show what it does to the puppet behind handler_.
class HazardsTest : public testing_support::RagdollFixture {
 protected:
  void SetUp() override {
    RagdollFixture::SetUp();
    Manager(2);
    Handler();
    handler_->RagdollbreakForce = 1e9f;  // only the hazards kill here
  }
  // Sends a floating body toward `target` at `speed`.
  static void Launch(engine::Object* o, Vec3 target, float speed) {
    // The direction is taken once, from the position at the call, so the body is not steered
    // afterwards. Normalizing makes the speed independent of distance: from (2, 0, 0) to the
    // origin at 3 the velocity is (-3, 0, 0). The object must already have a Rigidbody.
    o->GetComponent<physics::Rigidbody>()->SetVelocity((target - o->position()).Normalized() * speed);
  }
  engine::Object* Effect(const char* name) {
    engine::Object* e = Create(name);
    // Starts hidden, so a later activeSelf() of true proves that the hazard switched the effect
    // on.
    e->SetActive(false);
    return e;
  }
};

TEST_F(HazardsTest, MineSpentByAPropSparesTheNextPuppet) {
  auto* mine = Box("Mine", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, "Default");
  mine->AddComponent<render::MeshRenderer>();
  auto* mineLogic = mine->AddComponent<MineDestroy>();
  mineLogic->explosionParticle = Effect("Boom");
  auto* prop = Box("Crate", {-2, 0, 0}, {0.3f, 0.3f, 0.3f}, "DragOnly", 1, true);
  Steps(1);
  Launch(prop, mine->position(), 1.5f);  // a gentle touch sets it off
  // The centres are 2 apart, so at 1.5 contact comes within 1.4 s; the rest of the wait leaves
  // time for the explosion to show.
  Seconds(4);
  EXPECT_TRUE(mineLogic->isCollide());
  EXPECT_TRUE(mineLogic->explosionParticle->activeSelf());
  EXPECT_FALSE(mine->GetComponent<render::MeshRenderer>()->enabled());
  EXPECT_EQ(Deaths(), 0);

  // Created only after the mine is spent, so the zero deaths checked above cannot depend on it. At
  // 3 it needs about 0.67 s for the distance, well inside the 1.5 s wait.
  auto* bone = Bone("Bone", {2, 0, 0});
  Steps(1);
  Launch(bone, mine->position(), 3);
  Seconds(1.5f);
  EXPECT_FALSE(handler_->isDead) << "the spent mine's collider is still there but harmless";
  EXPECT_EQ(Deaths(), 0);
}

TEST_F(HazardsTest, MineKillsThePuppetThatSetsItOff) {
  auto* mine = Box("Mine", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, "Default");
  auto* mineLogic = mine->AddComponent<MineDestroy>();
  mineLogic->explosionParticle = Effect("Boom");
  auto* bone = Bone("Bone", {2, 0, 0});
  Steps(1);
  Launch(bone, mine->position(), 3);
  Seconds(1.5f);
  EXPECT_TRUE(handler_->isDead);
  // The mine has to reach the handler through the bone that touched it, since the test never hands
  // it one.
  EXPECT_EQ(mineLogic->_dragHandler.get(), handler_);
  EXPECT_EQ(Deaths(), 1);
}

TEST_F(HazardsTest, AcidKillsBonesOnlyAndADeadPuppetOnce) {
  auto* acid = Trigger("Acid", {0, 0, 0}, {1, 1, 1});
  acid->AddComponent<AcidBoiller>();
  // A prop on another layer bathing in the acid changes nothing.
  auto* prop = Box("Crate", {0, -2, 0}, {0.2f, 0.2f, 0.2f}, "HitObject", 1, true);
  auto* bone = Bone("Bone", {2, 0, 0});
  // Belongs to the same puppet as the first bone and waits on the other side, outside the acid,
  // until that puppet is dead.
  auto* bone2 = Bone("Bone2", {-2, 0, 0});
  Steps(1);
  Launch(prop, acid->position(), 4);
  Seconds(1);
  // Checked before any bone moves, so the single death counted later can only come from the bone.
  EXPECT_EQ(Deaths(), 0);

  Launch(bone, acid->position(), 4);
  Seconds(1);
  EXPECT_TRUE(handler_->isDead);
  EXPECT_EQ(Deaths(), 1);

  // Another bone of the dead puppet enters afterwards: still one death.
  Launch(bone2, acid->position(), 4);
  Seconds(1);
  EXPECT_EQ(Deaths(), 1);
}

TEST_F(HazardsTest, StrikeIsLethalForItsWindowOnly) {
  struct Row {
    const char* why;
    float enterAfter;  // seconds after the strike is switched on
    bool dies;
  };
  const Row rows[] = {
      {"inside the window", 0.5f, true},
      {"0.8 s after switching on: the strike is already off", 0.8f, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    // Rebuilds the fixture by hand so each row starts with a living puppet and no deaths. The
    // calls stay balanced, because the framework's own SetUp precedes the loop and its TearDown
    // follows it.
    TearDown();
    SetUp();
    auto* strike = Trigger("Strike", {0, 0, 0}, {1, 4, 1});
    // Switched off before the blast is added, so the lethal window is timed from the activation
    // below and not from creation.
    strike->SetActive(false);
    auto* blast = strike->AddComponent<ThunderBlast>();
    blast->thunderBrustParticle = Effect("Burst");
    auto* bone = Bone("Bone", {5, 0, 0});
    Steps(1);
    strike->SetActive(true);
    Seconds(row.enterAfter);
    // Teleported, not launched, so travel time does not blur the moment of entry. The few steps
    // that follow let physics report the overlap; at 0.02 s each, the first row is still only at
    // 0.56 s of the 0.75 s window.
    bone->SetPosition({0, 0, 0});  // dropped straight into the strike
    Steps(3);
    EXPECT_EQ(handler_->isDead, row.dies);
    EXPECT_EQ(Deaths(), row.dies ? 1 : 0);
    Seconds(1);
    EXPECT_FALSE(strike->activeSelf()) << "the strike switches itself off";
    EXPECT_TRUE(blast->thunderBrustParticle->activeSelf()) << "and shows its burst";
  }
}

TEST_F(HazardsTest, LightningCycleRestartsTheWindow) {
  auto* strike = Trigger("Strike", {0, 0, 0}, {1, 4, 1});
  strike->SetActive(false);
  // Shared by both components: the blast shows it when a window ends, and the cycle hides it when
  // the next strike begins.
  engine::Object* burst = Effect("Burst");
  strike->AddComponent<ThunderBlast>()->thunderBrustParticle = burst;
  auto* cycle = Create("Cloud")->AddComponent<LightningCycle>();
  cycle->strike = strike;
  cycle->burst = burst;
  cycle->firstDelay = 0.5f;
  cycle->interval = 2;
  // The checks fall at 0.4, 0.7, 1.7, 2.7 and 3.7 s. With strikes at 0.5 and 2.5 s lasting 0.75 s,
  // the windows are 0.5 to 1.25 and 2.5 to 3.25, so each check keeps clear of a switching moment.
  Seconds(0.4f);
  EXPECT_FALSE(strike->activeSelf());
  Seconds(0.3f);
  EXPECT_TRUE(strike->activeSelf()) << "first strike at 0.5 s";
  Seconds(1);
  EXPECT_FALSE(strike->activeSelf()) << "over 0.75 s later";
  EXPECT_TRUE(burst->activeSelf()) << "the burst shows when the window ends";
  Seconds(1);
  EXPECT_TRUE(strike->activeSelf()) << "second strike at 2.5 s";
  EXPECT_FALSE(burst->activeSelf()) << "the old burst is hidden, to show again at this strike's end";
  Seconds(1);
  EXPECT_TRUE(burst->activeSelf());
}

TEST_F(HazardsTest, TrapSprungByAProp) {
  auto* lid = Create("TrapLid");
  auto* animation = lid->AddComponent<PropAnimation>();
  animation->targetLocalEuler = {0, 0, 90};
  animation->duration = 0.2f;
  // Disabled so the lid stays still until the trap enables the animation, which makes enabled()
  // the sign that it was sprung.
  animation->SetEnabled(false);
  auto* trigger = Trigger("TrapTrigger", {0, 0, 0}, {1, 1, 1});
  trigger->AddComponent<Trap>()->animator = engine::Ref<engine::Component>(animation);
  auto* prop = Box("Crate", {-2, 0, 0}, {0.2f, 0.2f, 0.2f}, "Default", 1, true);
  Steps(1);
  Launch(prop, trigger->position(), 4);
  Seconds(1);
  EXPECT_TRUE(animation->enabled()) << "any entry springs it";
  // The crate needs at most 0.5 s to reach the trigger's centre and the turn takes 0.2 s, so both
  // fit in the second that has passed.
  EXPECT_TRUE(animation->finished());
  EXPECT_NEAR(lid->localEulerAngles().z, 90, 0.5f);
  EXPECT_FALSE(trigger->activeSelf()) << "it springs once";
  EXPECT_EQ(Deaths(), 0);
}

TEST_F(HazardsTest, TreadmillLeavesThePuppetLimpForGood) {
  auto* belt = Trigger("Treadmill", {0, 0, 0}, {1, 1, 1});
  auto* wall = Box("Wall", {4, 0, 0}, {0.2f, 3, 3}, "Default");
  auto* treadmill = belt->AddComponent<Treadmill>();
  treadmill->colliderObj = wall;
  auto* crate = Box("Crate", {0, 3, 0}, {0.2f, 0.2f, 0.2f}, "HitObject", 1, true);
  auto* bone = Bone("Bone", {-2, 0, 0});
  Steps(1);
  Launch(crate, belt->position(), 4);  // not a bone: ignored
  Seconds(1);
  EXPECT_FALSE(treadmill->isFloat);

  Launch(bone, belt->position(), 4);
  Seconds(0.8f);
  EXPECT_TRUE(treadmill->isFloat);
  EXPECT_EQ(treadmill->_dragHandler.get(), handler_);
  EXPECT_FALSE(belt->activeSelf()) << "fires once";
  EXPECT_EQ(wall->layer(), physics::Layers::NameToLayer("HitObject")) << "the wall now kills on a hard hit";
  EXPECT_FLOAT_EQ(Puppet(0)->pinWeight, 0.1f);
  EXPECT_FLOAT_EQ(Puppet(0)->muscleWeight, 0.1f);

  // Later drags and releases keep it at 0.1 / 0.1.
  bone->GetComponent<physics::Rigidbody>()->SetVelocity({});
  // Releasing a drag writes the weights again, so the limp value must also be what the handler
  // restores. The second round shows that it survives a full drag and release.
  for (int i = 0; i < 2; ++i) {
    TouchDown(ScreenOf(bone->position()));
    Steps(5);
    EXPECT_FLOAT_EQ(Puppet(0)->pinWeight, handler_->PinWiegthOnDrag);
    TouchUp();
    EXPECT_FLOAT_EQ(Puppet(0)->pinWeight, 0.1f);
    EXPECT_FLOAT_EQ(Puppet(0)->muscleWeight, 0.1f);
  }
  EXPECT_FALSE(handler_->isDead);
}

TEST_F(HazardsTest, TreadmillChangesOnlyTheFirstPuppetAtOnce) {
  auto* belt = Trigger("Treadmill", {0, 0, 0}, {1, 1, 1});
  auto* treadmill = belt->AddComponent<Treadmill>();
  treadmill->colliderObj = Create("Hard");
  // The fixture's handler becomes a two-character one.
  handler_->isThereTwoCharacter = true;
  auto* second = Create("Character2");
  // Leads from the second character's bones to the shared handler, which is how the belt finds it
  // when one of them enters.
  second->AddComponent<GetDragHandlerRef>()->_dragHandler = handler_;
  auto* puppet2 = second->AddComponent<puppet::PuppetController>();
  handler_->puppetController2 = puppet2;
  // Both puppets start at 0.55, a value apart from the belt's 0.1, so it is clear which one was
  // changed.
  puppet2->SetWeights(0.55f, 0.55f);
  Puppet(0)->SetWeights(0.55f, 0.55f);
  auto* bone = Bone("Bone2", {-2, 0, 0}, 1, second);
  Steps(1);
  Launch(bone, belt->position(), 4);
  Seconds(0.8f);
  ASSERT_TRUE(treadmill->isFloat);
  EXPECT_FLOAT_EQ(Puppet(0)->pinWeight, 0.1f) << "the first puppet, though the second entered";
  EXPECT_FLOAT_EQ(puppet2->pinWeight, 0.55f);
  // The release weight is overwritten too, otherwise the next release would bring back the old pin
  // weight.
  EXPECT_FLOAT_EQ(handler_->PinWiegthOnReleaseDrag, 0.1f);
  EXPECT_TRUE(handler_->changeWeigthOnStart);
}

}  // namespace
