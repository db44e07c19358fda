// The active-ragdoll characters of the game through real physics: the
// spring-joint drag with its limp timer and recovery, a death reported once per
// character, the death effects, and the mission flow that follows a win in the
// scene "GamePlay" (40 missions, no review prompt).
#include <gtest/gtest.h>

#include <set>

#include "game/GameManager.h"
#include "platform/engine/Random.h"
#include "platform/physics/SpringJoint.h"
#include "platform/render/ParticleSystem.h"
#include "props/FloatRigidbody.h"
#include "ragdoll/ObjectDragRigidBody.h"
#include "support/KitCharacterFixture.h"

using engine::Vec3;

namespace {

class KitCharacterTest : public testing_support::KitCharacterFixture {
 protected:
  // The rows below call SetUp again for each new world, so the reload scene is registered here and
  // not once in a test body.
  void SetUp() override {
    KitCharacterFixture::SetUp();
    // The reload target of the kit flow: an empty scene is enough to see it load.
    engine::Engine::RegisterScene("GamePlay", [](engine::Scene&) {});
  }
  // The mission controller of a 40-mission scene, started on the stored mission.
  GameManager* Missions40(int quota = 1) {
    // The list must already hold one mission, which is copied into every new slot up to the
    // mission count. Callers do this before the first step, so that the mission is chosen from the
    // full list.
    GameManager* gm = Manager(quota);
    gm->missions.resize(KitCharacterController::kMissionCount, gm->missions.front());
    // Every mission gets the same quota, so the number of deaths needed does not depend on the
    // stored index.
    gm->NoOfCharacterToDead.assign(KitCharacterController::kMissionCount, quota);
    return gm;
  }
  engine::Prefs& P() { return E().prefs(); }
};

TEST_F(KitCharacterTest, HoldingPastTheLimpTimeGoesLimpAndReleaseRecoversTwoSecondsLater) {
  struct Row {
    const char* why;
    int holdSteps;  // 0.02 s each
    bool limpWhileHeld;
  };
  const Row rows[] = {
      {"held 0.4 s: never limp", 20, false},
      {"held 0.6 s: limp at about 0.5 s", 30, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    TearDown();
    SetUp();
    GameManager* gm = Manager();
    auto k = Character({0, 1, 0});
    Steps(5);
    auto* hipsBody = k.hips->body();
    // The character's own values are read before the grab, because the grab replaces them with 10
    // and 5 and the release has to bring them back.
    const float ownDrag = hipsBody->drag, ownAngular = hipsBody->angularDrag;
    TouchDown(ScreenOf(k.hips->object().position()));
    ASSERT_EQ(k.dragger->ConnectedBody.get(), &k.hips->object()) << "the ray grabbed the hips";
    EXPECT_TRUE(gm->isDragOnScreen) << "a grab is the first drag";
    EXPECT_FLOAT_EQ(hipsBody->drag, 10);
    EXPECT_FLOAT_EQ(hipsBody->angularDrag, 5);
    bool wentLimp = false;
    int limpStep = -1;
    // No separate step is needed, since each move of the finger also advances the simulation by
    // one step.
    for (int i = 0; i < r.holdSteps; ++i) {
      TouchMove(ScreenOf({1.5f, 1, 0}));
      // This must come before the flag is updated on the next line. It records only the first limp
      // step, since the flag is true from then on.
      if (!wentLimp && k.controller->isLimp) limpStep = i;
      wentLimp = wentLimp || k.controller->isLimp;
    }
    EXPECT_EQ(wentLimp, r.limpWhileHeld);
    if (r.limpWhileHeld) {
      // Index 24 is the 25th move, and 25 times 0.02 s is 0.5 s. Two steps of slack are allowed
      // either way.
      EXPECT_NEAR(limpStep, 24, 2) << "limp after about 0.5 s";
      for (int i = 0; i < 25; ++i) TouchMove(ScreenOf({1.5f, 1, 0}));
      EXPECT_GT(k.hips->object().position().x, 0.4f) << "the spring pulls the limp body after the finger";
    }
    auto* line = k.root->GetComponent<render::LineRenderer>();
    EXPECT_EQ(line->positionCount(), 2) << "the line shows while held";
    TouchUp();
    EXPECT_FALSE(k.dragger->ConnectedBody);
    // The release lets go of the body at once, but the line and the drag values are checked only
    // after one more step.
    Steps(1);
    EXPECT_EQ(line->positionCount(), 0);
    EXPECT_FLOAT_EQ(hipsBody->drag, ownDrag) << "own drag values are back";
    EXPECT_FLOAT_EQ(hipsBody->angularDrag, ownAngular);
    EXPECT_FALSE(k.dragger->springJoint->connectedBody);
    if (!r.limpWhileHeld) {
      EXPECT_FALSE(k.controller->isLimp);
      continue;
    }
    // Together with the step above this is 1.92 s after the release. The next wait brings it to
    // 2.12 s, so the two checks stand on either side of the 2 s mark.
    Seconds(1.9f);
    EXPECT_TRUE(k.controller->isLimp) << "still limp before 2 s";
    Seconds(0.2f);
    EXPECT_FALSE(k.controller->isLimp) << "recovered 2 s after the release";
  }
}

TEST_F(KitCharacterTest, DeadOrHangingCharactersKeepTheirState) {
  // Dead: goes limp while held and never recovers. In a joint: no limp timer at all.
  for (bool inJoint : {false, true}) {
    SCOPED_TRACE(inJoint ? "hanging in a joint" : "dead");
    TearDown();
    SetUp();
    Manager();
    auto k = Character({0, 1, 0});
    k.dragger->isInJoint = inJoint;
    // The flag is set on the dragger directly, so this row tests only how the drag treats a dead
    // character and not the death itself.
    if (!inJoint) k.dragger->isDead = true;
    Steps(5);
    TouchDown(ScreenOf(k.hips->object().position()));
    ASSERT_TRUE(k.dragger->ConnectedBody);
    // Thirty-five moves are 0.7 s, past the 0.5 s after which a held character goes limp.
    for (int i = 0; i < 35; ++i) TouchMove(ScreenOf({0.5f, 1, 0}));
    EXPECT_EQ(k.controller->isLimp, !inJoint);
    EXPECT_EQ(k.dragger->isDrag, false);
    TouchUp();
    // This is longer than the 2 s recovery delay, so a recovery started by mistake would have
    // shown by now.
    Seconds(2.5f);
    EXPECT_EQ(k.controller->isLimp, !inJoint);
    EXPECT_FALSE(k.controller->recoveryPending());
  }
}

TEST_F(KitCharacterTest, DraggersGrabOnlyTheirOwnLayerAndNeverKinematicBodies) {
  Manager();
  // Each kind of character has its own dragger component: `dragger` for the layer "Player" and
  // `playerDragger` for "Player1". Every touch below is offered to both.
  auto player = Character({-1.5f, 1, 0}, "Player");
  auto player1 = Character({1.5f, 1, 0}, "Player1");
  engine::Object* crate = Box("Crate", {0, 1, 0}, {0.4f, 0.4f, 0.4f}, "HitObject", 1, true);
  Steps(5);
  TouchDown(ScreenOf(player1.hips->object().position()));
  EXPECT_FALSE(player.dragger->ConnectedBody) << "\"Player\" dragger ignores \"Player1\"";
  EXPECT_EQ(player1.playerDragger->ConnectedBody.get(), &player1.hips->object());
  TouchUp();
  TouchDown(ScreenOf(crate->position()));
  EXPECT_FALSE(player.dragger->ConnectedBody);
  EXPECT_FALSE(player1.playerDragger->ConnectedBody);
  TouchUp();
  // The same body could be grabbed before this, so only the kinematic flag can be the reason for
  // the refusal.
  player.hips->body()->isKinematic = true;
  TouchDown(ScreenOf(player.hips->object().position()));
  EXPECT_FALSE(player.dragger->ConnectedBody) << "a kinematic body is never grabbed";
  TouchUp();
}

TEST_F(KitCharacterTest, ACharacterDiesOnceWhateverTheNumberOfCalls) {
  // With a quota of 2, counting the same character twice would complete the level, which the test
  // checks for further down.
  GameManager* gm = Manager(2);
  auto k = Character({0, 1, 0});
  engine::Object* fx = Create("Blast");
  // The blast starts inactive, so finding it active later proves that the death switched it on.
  fx->SetActive(false);
  k.controller->explosiveparticle = fx;
  engine::Object* sparkObj = Create("Spark");
  auto* spark = sparkObj->AddComponent<render::ParticleSystem>();
  k.controller->electricParticle.emplace_back(spark);
  k.controller->isElectricSpark = true;
  auto* floating = k.hips->object().AddComponent<FloatRigidbody>();
  Steps(3);
  k.controller->GoLimpAfterDestruction();
  k.controller->GoLimpAfterDestruction();
  // One step runs before the checks, so that a component marked for removal has time to go.
  Steps(1);
  EXPECT_EQ(gm->charactersDead, 1) << "the second call for the same character does not count";
  EXPECT_TRUE(k.controller->isFinish);
  EXPECT_TRUE(fx->activeSelf());
  EXPECT_TRUE(spark->isPlaying());
  // The component is looked up again and the earlier pointer is not used, because the object it
  // pointed to may be gone.
  EXPECT_EQ(k.hips->object().GetComponent<FloatRigidbody>(), nullptr) << "a floating character drops";
  (void)floating;
  for (auto* limb : {k.hips, k.legL, k.legR}) {
    EXPECT_EQ(limb->effectiveStrength(), 0);
    EXPECT_TRUE(limb->isLimp);
  }
  EXPECT_EQ(k.hips->positionStrength, 0);
  // Quota 2 is not met by one character dying twice: no completion is pending.
  EXPECT_FALSE(k.controller->IsInvoking("LevelComplete"));
  // Recovery is asked for outright, so the character stays limp because it is dead and not because
  // nobody asked.
  k.controller->RequestRecovery();
  Seconds(2.5f);
  EXPECT_TRUE(k.controller->isLimp) << "a dead character never recovers";
  EXPECT_TRUE(k.legL->isLimp);
}

TEST_F(KitCharacterTest, WinningAdvancesTheFortyMissionCycleAndReloadsGamePlay) {
  struct Row {
    int stored;
    int next;
  };
  // 38 -> 39 and 39 -> 0: the last of the 40 is followed by the first. A stored
  // index without a mission here advances from the mission actually played.
  const Row rows[] = {{0, 1}, {36, 37}, {38, 39}, {39, 0}, {45, 6}};
  for (const Row& r : rows) {
    SCOPED_TRACE("stored " + std::to_string(r.stored));
    TearDown();
    SetUp();
    // The stored values must be in place before the manager is created, since it picks its mission
    // from them. For 45 the mission played is 45 mod 40 = 5, so the next one is 6.
    P().SetInt("TempLevelNo", r.stored);
    P().SetInt("LevelNo", 7);
    Missions40();
    auto k = Character({0, 1, 0});
    Steps(2);
    k.controller->GoLimpAfterDestruction();
    // The waits add up to 1.4 s, 1.6 s and 2.0 s after the death. The first two stand on either
    // side of the 1.5 s delay, and the last allows for the scene load that follows the storing.
    Seconds(1.4f);
    EXPECT_EQ(P().GetInt("LevelNo"), 7) << "nothing stored before 1.5 s";
    Seconds(0.2f);
    EXPECT_EQ(P().GetInt("LevelNo"), 8);
    EXPECT_EQ(P().GetInt("TempLevelNo"), r.next);
    Seconds(0.4f);
    EXPECT_EQ(E().activeSceneName(), "GamePlay");
  }
}

TEST_F(KitCharacterTest, TheNextButtonRunsTheCharactersPendingCompletionAtOnce) {
  P().SetInt("TempLevelNo", 39);
  GameManager* gm = Missions40();
  auto k = Character({0, 1, 0});
  Steps(2);
  // Before any death no completion is pending, so the button must store nothing.
  gm->NextLevel();
  EXPECT_EQ(P().GetInt("LevelNo"), 0) << "nothing to run before the win";
  k.controller->GoLimpAfterDestruction();
  // The death has only just happened, so the result can be stored this early only if the button
  // runs the completion without its delay.
  gm->NextLevel();
  EXPECT_EQ(P().GetInt("LevelNo"), 1);
  EXPECT_EQ(P().GetInt("TempLevelNo"), 0);
  EXPECT_FALSE(k.controller->IsInvoking("LevelComplete")) << "the win is stored once";
  Seconds(0.3f);
  EXPECT_EQ(E().activeSceneName(), "GamePlay");
}

TEST_F(KitCharacterTest, TheFortyMissionScenePlaysTheSharedStoredIndexWithinItsOwnMissions) {
  struct Row {
    int stored, played;
  };
  // 37 to 39 exist here (the puppet scene maps them into its 37); the
  // restart's unwrapped 40 comes back to the first mission.
  const Row rows[] = {{36, 36}, {37, 37}, {39, 39}, {40, 0}, {41, 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE("stored " + std::to_string(r.stored));
    TearDown();
    SetUp();
    P().SetInt("TempLevelNo", r.stored);
    GameManager* gm = Missions40();
    // The mission number is read after the manager has had time to start and to bring the stored
    // index into range.
    Steps(2);
    EXPECT_EQ(gm->levelNo, r.played);
  }
}

TEST_F(KitCharacterTest, ARestartDuringTheDelayKeepsTheWinUnrecorded) {
  P().SetInt("TempLevelNo", 3);
  GameManager* gm = Missions40();
  auto k = Character({0, 1, 0});
  Steps(2);
  k.controller->GoLimpAfterDestruction();
  // The flag is set after the death but before the 1.5 s delay ends, so the completion is already
  // pending and must find the flag when it runs.
  gm->isResetScene = true;  // the restart button was pressed
  Seconds(2);
  EXPECT_EQ(P().GetInt("LevelNo"), 0);
  EXPECT_EQ(P().GetInt("TempLevelNo"), 3);
}

TEST_F(KitCharacterTest, ResetSceneStepsOnUpToTwelveWinsThenPicksARandomMission) {
  // Up to LevelNo 11: next index without a wrap, the active scene at once.
  P().SetInt("LevelNo", 11);
  P().SetInt("TempLevelNo", 39);
  Missions40();
  auto k = Character({0, 1, 0});
  Steps(2);
  // The name is kept because this branch reloads the scene that is running and does not go to
  // "GamePlay".
  const std::string active = E().activeSceneName();
  k.controller->ResetScene();
  EXPECT_EQ(P().GetInt("LevelNo"), 12);
  // The stored index may pass the last mission here. The manager wraps it when it starts, so 40 is
  // played as mission 0.
  EXPECT_EQ(P().GetInt("TempLevelNo"), 40);
  // The second call comes before the reload has happened, so it must not count another win.
  k.controller->ResetScene();
  EXPECT_EQ(P().GetInt("LevelNo"), 12) << "one reload per scene load";
  Frames(1);
  EXPECT_EQ(E().activeSceneName(), active);

  // From LevelNo 12: a random mission 1..39, never the stored one, "GamePlay" after 0.25 s.
  std::set<int> drawn;
  for (int i = 0; i < 12; ++i) {
    TearDown();
    SetUp();
    // The seed differs for each round but is fixed, so the draws vary between rounds and yet
    // repeat on every run of the test.
    engine::Random::Seed(std::uint64_t(100 + i));
    P().SetInt("LevelNo", 12);
    P().SetInt("TempLevelNo", 5);
    Missions40();
    auto c = Character({0, 1, 0});
    Steps(2);
    c.controller->ResetScene();
    const int t = P().GetInt("TempLevelNo");
    EXPECT_GE(t, 1);
    EXPECT_LE(t, 39);
    EXPECT_NE(t, 5);
    EXPECT_EQ(P().GetInt("LevelNo"), 13);
    drawn.insert(t);
    Frames(1);
    EXPECT_NE(E().activeSceneName(), "GamePlay") << "not before 0.25 s";
    Seconds(0.3f);
    EXPECT_EQ(E().activeSceneName(), "GamePlay");
  }
  // A draw that ignored the seed would give one value twelve times. More than three different ones
  // are enough to rule that out without relying on particular numbers.
  EXPECT_GT(drawn.size(), 3u) << "the draws differ between seeds";
}

}  // namespace

namespace {

using KitPropDragTest = KitCharacterTest;

TEST_F(KitPropDragTest, ThePropDraggerTakesHardAndDragOnlyPropsAndPinsItselfOnEveryHit) {
  struct Row {
    const char* why;
    const char* layer;
    bool kinematic;
    // The two outcomes are kept apart because a ray can hit something that the dragger must not
    // take: a kit character is not grabbed, yet the dragger still moves.
    bool grabs, pins;
  };
  const Row rows[] = {
      {"hard prop", "HitObject", false, true, true},
      {"drag-only prop", "DragOnly", false, true, true},
      {"a kit character: not grabbed, still pins", "Player", false, false, true},
      {"kinematic prop: neither", "HitObject", true, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    TearDown();
    SetUp();
    GameManager* gm = Manager();
    engine::Object* self = Create("PropDrag");
    // The dragger starts away from z = 0, so the pin can be seen. Its x is not zero either, which
    // shows that x is left alone.
    self->SetPosition({0.5f, 0, 3});
    self->AddComponent<render::LineRenderer>();
    auto* d = self->AddComponent<ObjectDragRigidBody>();
    d->lockZPos = true;
    engine::Object* prop = Box("Prop", {0, 1, 0}, {0.5f, 0.5f, 0.5f}, r.layer, 1, true);
    // The body is dynamic in every row, and only this flag makes it ungrabbable, so the last row
    // differs from the first in nothing else.
    prop->GetComponent<physics::Rigidbody>()->isKinematic = r.kinematic;
    Steps(2);
    TouchDown(ScreenOf(prop->position()));
    EXPECT_EQ(d->ConnectedBody.get() == prop, r.grabs);
    EXPECT_EQ(gm->isDragOnScreen, r.grabs) << "a grab is the first drag";
    EXPECT_EQ(self->position().z == 0, r.pins);
    EXPECT_FLOAT_EQ(self->position().x, 0.5f) << "only z is pinned";
    if (r.grabs) {
      EXPECT_EQ(d->dragger()->name(), "Rigidbody Object dragger");
      // Twenty moves are about 0.4 s of pulling toward x = 2. The prop starts at x = 0 and must
      // have come at least 0.8 of the way.
      for (int i = 0; i < 20; ++i) TouchMove(ScreenOf({2, 1, 0}));
      EXPECT_GT(prop->position().x, 0.8f) << "the spring pulls the prop after the finger";
    }
    TouchUp();
    // This holds in every row, whether or not anything was grabbed.
    EXPECT_FALSE(d->ConnectedBody);
  }
}

}  // namespace
