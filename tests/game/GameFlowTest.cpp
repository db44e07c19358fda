// The mission flow of the gameplay scene, driven by stored settings and frames:
// mission start, deaths and quotas, the delayed completion and advance, restart,
// the splash and loading bars, shake and vibration, character fallback.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "ads/RemoteValues.h"
#include "app/GameCommands.h"
#include "game/CameraShake.h"
#include "game/DeathSlowMotion.h"
#include "game/GameManager.h"
#include "game/LevelData.h"
#include "game/LoadingManager.h"
#include "game/RigCameraShake.h"
#include "game/Splash.h"
#include "platform/audio/AudioSource.h"
#include "platform/camrig/VirtualCamera.h"
#include "platform/engine/SceneData.h"
#include "platform/engine/Time.h"
#include "platform/host/HostActivity.h"
#include "platform/input/Input.h"
#include "platform/physics/Layers.h"
#include "platform/render/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ragdoll/DragHandler.h"
#include "support/EngineFixture.h"

namespace {

using engine::Object;

// The rows below take this count to be 37: mission 36 is the last one, and a stored 37 or 39 lies
// past the end.
constexpr int kMissions = GameManager::kMissionCount;

// How the test scene is made: quotas per mission and the camera's shake kind.
struct SceneRecipe {
  // Deaths that win a mission. The builder writes the same number for each mission, so a test that
  // wants deaths without a win sets it above the deaths it causes.
  int quota = 1;
  // Picks which shake component is built. It also moves the confetti: "Camera/Confetti" without
  // the rig, "Camera/VCam/Confetti" with it.
  bool rigShake = false;
  // Sets the flag on each mission. Both character lists are filled either way, so the flag alone
  // decides whether a second copy may appear.
  bool twoCharacters = false;
  // The death beat's real-time length; none unless a test looks at it, so the
  // others time the death rules on real time as at normal speed.
  float deathBeat = 0;
};

// A global, because a registered scene builder is handed nothing but the scene. It is read again
// at each load, so a test changes it before StartMission(), and a reload in mid-test is built from
// the same values.
SceneRecipe g_recipe;

// Builds the smallest scene the controller can run a mission in. What the tests expect to see
// switched on (win button, loading panel, confetti, missions, characters, tutorials) is made
// inactive, so finding it active later proves that the game did it. The object names serve as
// lookup paths in the tests, so renaming one here breaks them.
void BuildGameplay(engine::Scene& s) {
  Object* facade = s.CreateObject("RemoteValues");
  // The scene is built again on a reload, so the component is added only while no instance exists;
  // otherwise a second one could join the first.
  if (!RemoteValues::Instance) facade->AddComponent<RemoteValues>();
  Object* gmObj = s.CreateObject("GameManager");
  auto* gm = gmObj->AddComponent<GameManager>();
  // With the recipe's default of 0 the component is there but has no length. If it were left out,
  // the controller would add one with its stock length and slow the timed tests.
  gmObj->AddComponent<DeathSlowMotion>()->seconds = g_recipe.deathBeat;
  gm->isInGamePlay = true;
  gm->LevelNoTxt = s.CreateObject("LevelNoTxt")->AddComponent<ui::Text>();
  gm->GoalTxt = s.CreateObject("GoalTxt")->AddComponent<ui::Text>();
  gm->deadSource = s.CreateObject("DeadSource")->AddComponent<audio::AudioSource>();
  gm->ControlBtn = s.CreateObject("ControlBtn");
  gm->ControlBtn->SetActive(false);
  gm->charSelectionBtn = s.CreateObject("CharSelectionBtn");
  Object* loading = s.CreateObject("Loading");
  auto* lm = loading->AddComponent<LoadingManager>();
  lm->loadingBar = s.CreateObject("Bar", loading)->AddComponent<ui::Image>();
  loading->SetActive(false);
  gm->Loading = loading;

  Object* cam = s.CreateObject("Camera");
  gm->camera_Obj = cam;
  if (g_recipe.rigShake) {
    Object* vcamObj = s.CreateObject("VCam", cam);
    auto* vcam = vcamObj->AddComponent<camrig::VirtualCamera>();
    vcamObj->AddComponent<RigCameraShake>()->rigvirtualcamera = vcam;
    s.CreateObject("Confetti", vcamObj)->SetActive(false);
  } else {
    auto* shake = cam->AddComponent<CameraShake>();
    // The shake test's times (still shaking at 0.45 s, still at rest by 0.55 s) are worked out
    // from this half second.
    shake->shakeDuration = 0.5f;
    s.CreateObject("Confetti", cam)->SetActive(false);
  }
  for (int i = 0; i < kMissions; ++i) {
    Object* m = s.CreateObject("Mission " + std::to_string(i));
    auto* ld = m->AddComponent<LevelData>();
    ld->istwoCharacter = g_recipe.twoCharacters;
    // Even missions have a goal line, odd ones none.
    if (i % 2 == 0) ld->goalText = "goal " + std::to_string(i);
    // Two characters per list, so stored indices 0 and 1 have a copy and an index such as 9 does
    // not.
    for (int c = 0; c < 2; ++c) {
      Object* a = s.CreateObject("Char" + std::to_string(c), m);
      a->SetActive(false);
      ld->characters.emplace_back(a);
      Object* b = s.CreateObject("CharB" + std::to_string(c), m);
      b->SetActive(false);
      ld->charactersList2.emplace_back(b);
    }
    // Missions 0 to 4 get a tutorial panel. From mission 5 on a lookup of "Tutorial" finds
    // nothing, which the mission start test allows for.
    if (i < 5) {
      Object* tut = s.CreateObject("Tutorial", m);
      tut->SetActive(false);
      ld->tutorialPanel = tut;
    }
    m->SetActive(false);
    gm->missions.emplace_back(m);
    // Pushed in step with the mission above, since the quota at index i belongs to mission i.
    gm->NoOfCharacterToDead.push_back(g_recipe.quota);
  }
}

// An engine whose frame step a test can choose.
class SteppedFixture : public testing_support::EngineFixture {
 protected:
  // The step is read when the engine is set up, so a new value of frameStep_ has no effect on an
  // engine that already runs.
  engine::EngineConfig Config() override {
    engine::EngineConfig c;
    c.frameDelta = frameStep_;
    return c;
  }
  // Starts a fresh engine whose frames step `step` seconds.
  void RestartWithFrameStep(float step) {
    frameStep_ = step;
    // Both calls are virtual, so the derived fixture's SetUp runs too: it registers its scenes
    // with the new engine, and GameFlowTest also resets g_recipe. Set the recipe and the stored
    // settings after this call, not before it.
    TearDown();
    SetUp();
  }
  float frameStep_ = 1.0f / 60.0f;
};

// Frame steps whose sums land exactly on the bars' lengths (2 s and 4 s), and
// one that passes them.
const float kFrameSteps[] = {1.0f / 64.0f, 0.125f, 0.25f, 1.0f / 60.0f};

// Tests of the controller in the hand-built scene. They read results from four places: the stored
// settings, the scene's objects, the log lines that stand for ad and analytics calls, and the
// vibrator's list of requests.
class GameFlowTest : public SteppedFixture {
 protected:
  void SetUp() override {
    SteppedFixture::SetUp();
    // The recipe is a global and outlives a test, so a quota or shake kind left by one test would
    // otherwise shape the next one's scene.
    g_recipe = {};
    // Vibrations() returns the size of the whole request list, so the list is emptied here to make
    // each test count from zero.
    host::HostActivity::Current().GetSystemService<host::Vibrator>("vibrator")->Clear();
    engine::Engine::RegisterScene("GamePlay Puppet", BuildGameplay);
  }
  // Loads the gameplay scene and runs its first frame.
  GameManager& StartMission() {
    // The load is asynchronous: the scene is not there when the call returns, and the frames that
    // follow bring it in and start it.
    E().LoadSceneAsync("GamePlay Puppet");
    Frames(2);
    // The reference is good only until the scene is replaced. Tests that run past a reload keep an
    // engine::Ref, which turns false when the object is gone, and fetch the new controller from
    // Instance.
    return *GameManager::Instance;
  }
  engine::Prefs& P() { return E().prefs(); }
  // Counts log lines by a piece of their text. Lines pile up during a test, so one that expects an
  // exact number clears the log first or counts from a fresh start.
  int Count(const char* s) { return engine::Log::Count(s); }
  std::size_t Vibrations() {
    return host::HostActivity::Current().GetSystemService<host::Vibrator>("vibrator")->requests().size();
  }
  Object* Find(const std::string& path) { return E().activeScene().Find(path); }
};

// The label, the mission, its goal line and the tutorial rule at mission start.
TEST_F(GameFlowTest, MissionStartFollowsTheStoredSettings) {
  struct Row {
    const char* why;
    int temp, level, tutorialFor;  // stored before; -100 leaves the key absent
    int played;
    const char* label;
    int tutorialAfter;
    bool tutorialShown;
    int outOfRangeLogs;
  };
  // The mission played comes from TempLevelNo and the label from LevelNo plus one. In the row with
  // 39 and 7, 39 mod 37 plays mission 2, the label reads "LEVEL 8", and the correction is logged
  // once. A negative value is not wrapped: -3 plays mission 0.
  const Row rows[] = {
      {"first launch", -100, -100, -100, 0, "LEVEL 1", 0, true, 0},
      {"mission 3 after the tutorials ended", 3, 12, 1, 3, "LEVEL 13", 1, false, 0},
      {"mission 4 still shows its tutorial", 4, 4, 0, 4, "LEVEL 5", 0, true, 0},
      {"mission 5 ends the tutorials", 5, 5, 0, 5, "LEVEL 6", 1, false, 0},
      {"kit flow's 39 plays 39 mod 37", 39, 7, 1, 2, "LEVEL 8", 1, false, 1},
      {"37 plays 0", 37, 0, 0, 0, "LEVEL 1", 0, true, 1},
      {"negative plays 0", -3, 0, 0, 0, "LEVEL 1", 0, true, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    // The rows share one engine, so keys stored by the row before must go; otherwise a row with
    // -100 would not really test an absent key.
    P().DeleteAll();
    engine::Log::ClearLines();
    if (r.temp != -100) P().SetInt("TempLevelNo", r.temp);
    if (r.level != -100) P().SetInt("LevelNo", r.level);
    if (r.tutorialFor != -100) P().SetInt("TutorialForLevel", r.tutorialFor);
    GameManager& gm = StartMission();
    EXPECT_EQ(gm.levelNo, r.played);
    // Checks each mission and not just the one played, so that a second mission left active would
    // fail too.
    for (int i = 0; i < kMissions; ++i)
      EXPECT_EQ(Find("Mission " + std::to_string(i))->activeSelf(), i == r.played) << "mission " << i;
    EXPECT_EQ(gm.currentMission.get(), Find("Mission " + std::to_string(r.played)));
    EXPECT_EQ(Find("LevelNoTxt")->GetComponent<ui::Text>()->text, r.label);
    const std::string goal = r.played % 2 == 0 ? "goal " + std::to_string(r.played) : "";
    EXPECT_EQ(Find("GoalTxt")->GetComponent<ui::Text>()->text, goal);
    EXPECT_EQ(Find("GoalTxt")->activeSelf(), !goal.empty()) << "no empty pill for a mission without a goal line";
    EXPECT_EQ(P().GetInt("TutorialForLevel"), r.tutorialAfter);
    // Null for mission 5, which has no panel, hence the null test in the check below. Missions 2
    // and 3 do have one, and there it must stay hidden because the tutorials have ended.
    Object* tut = Find("Mission " + std::to_string(r.played) + "/Tutorial");
    EXPECT_EQ(tut && tut->activeSelf(), r.tutorialShown);
    EXPECT_TRUE(Find("Mission " + std::to_string(r.played) + "/Char0")->activeSelf()) << "character 0 by default";
    // The two messages are for a number past the end and for a negative one. Adding the counts
    // also catches a row that logs the wrong one in addition to the right one.
    EXPECT_EQ(Count("has no mission in") + Count("is negative; playing mission 0"), r.outOfRangeLogs);
    EXPECT_EQ(Count("RemoteValues.Show_GamePlay_Banner_Ad"), 1);
    // The start is logged with the mission actually played, so the row that stored 39 logs 2.
    EXPECT_EQ(Count(("RemoteValues.LogLevelStart Start_Level " + std::to_string(r.played)).c_str()), 1);
  }
}

TEST_F(GameFlowTest, WinningStoresProgressAndReloadsTheNextMission) {
  struct Row {
    const char* why;
    int temp, level;
    int tempAfter;
    bool review;
  };
  // The next mission is the played one plus one, wrapped at 37: 36 gives 0, and 39 plays 2 and so
  // gives 3. The review depends on LevelNo before the win: 0 and 1 do not ask, 2 and above do.
  const Row rows[] = {
      {"first win", 0, 0, 1, false},
      {"second win: still no review", 1, 1, 2, false},
      {"third win asks for the review", 2, 2, 3, true},
      {"35 goes to 36, the last mission", 35, 40, 36, true},
      {"36 wraps to 0, not 1", 36, 41, 0, true},
      {"out-of-range 39 advances from mission 2 played", 39, 3, 3, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    P().DeleteAll();
    P().SetInt("TempLevelNo", r.temp);
    P().SetInt("LevelNo", r.level);
    GameManager& gm = StartMission();
    // Cleared after the start, so that the counts below cover the win alone.
    engine::Log::ClearLines();
    engine::Ref<GameManager> first(&gm);
    // The recipe's quota is 1, so this single death wins the mission.
    gm.OnLevelComplete();
    EXPECT_TRUE(Find("ControlBtn")->activeSelf());
    EXPECT_TRUE(Find("Camera/Confetti")->activeSelf()) << "the completion effect under the camera";
    // The completion is logged with the stored LevelNo, unlike the start, which is logged with the
    // mission played. In the last row that is 3, while mission 2 was played.
    EXPECT_EQ(Count(("RemoteValues.LogLevelCompleteSuccessful Level_Comp " + std::to_string(r.level) + " 50").c_str()),
              1);
    Seconds(1.4f);
    EXPECT_EQ(P().GetInt("LevelNo"), r.level) << "nothing is stored before 1.5 s";
    Seconds(0.2f);
    EXPECT_EQ(P().GetInt("LevelNo"), r.level + 1);
    EXPECT_EQ(P().GetInt("TempLevelNo"), r.tempAfter);
    EXPECT_EQ(Count("RemoteValues.RateUs"), r.review ? 1 : 0);
    EXPECT_EQ(Count("RemoteValues.GameOverHome_Interstitial_Ad"), 1);
    EXPECT_EQ(Count("RemoteValues.Hide_All_Banner_Ad"), 1);
    EXPECT_TRUE(first) << "the reload waits 0.25 s of real time";
    Seconds(0.3f);
    EXPECT_FALSE(first) << "the scene was reloaded";
    ASSERT_TRUE(GameManager::Instance);
    EXPECT_EQ(GameManager::Instance->levelNo, r.tempAfter);
    EXPECT_EQ(GameManager::Instance->charactersDead, 0);
  }
}

// Follows three deaths against a quota of two. Each death shakes and vibrates, but the win, its
// log line and its delayed completion belong to the second death alone.
TEST_F(GameFlowTest, QuotaOfTwoWinsOnTheSecondDeathAndOnlyOnce) {
  g_recipe.quota = 2;
  g_recipe.twoCharacters = true;
  GameManager& gm = StartMission();
  auto* ld = gm.currentMission->GetComponent<LevelData>();
  EXPECT_TRUE(ld->currentCharacter && ld->currentCharacter->activeSelf());
  EXPECT_TRUE(ld->currentCharacter2 && ld->currentCharacter2->activeSelf()) << "both copies of character 0";
  auto* shake = Find("Camera")->GetComponent<CameraShake>();

  gm.OnLevelComplete();
  EXPECT_TRUE(shake->isShake);
  EXPECT_EQ(Vibrations(), 1u);
  EXPECT_FALSE(Find("ControlBtn")->activeSelf()) << "one death of two wins nothing";
  EXPECT_EQ(Count("LogLevelCompleteSuccessful"), 0);
  // The completion is a delayed call made by name, so a pending one can be seen before anything is
  // stored.
  EXPECT_FALSE(gm.IsInvoking("LevelComplete"));

  gm.OnLevelComplete();
  EXPECT_TRUE(Find("ControlBtn")->activeSelf());
  EXPECT_EQ(Count("LogLevelCompleteSuccessful"), 1);
  EXPECT_TRUE(gm.IsInvoking("LevelComplete"));

  // Still well inside the 1.5 s delay, so the third death arrives while the completion is pending.
  // If it scheduled another, LevelNo would end at 2.
  Seconds(0.2f);
  gm.OnLevelComplete();  // a third character dies beyond the quota
  EXPECT_EQ(gm.charactersDead, 3);
  EXPECT_EQ(Vibrations(), 3u) << "it still vibrates";
  EXPECT_EQ(Count("LogLevelCompleteSuccessful"), 1) << "but is not logged again";
  // Runs past the completion and the reload, so gm, ld and shake point into a scene that is gone
  // and must not be used below.
  Seconds(2);
  EXPECT_EQ(P().GetInt("LevelNo"), 1) << "won exactly once";
  EXPECT_EQ(P().GetInt("TempLevelNo"), 1);
  auto* vib = host::HostActivity::Current().GetSystemService<host::Vibrator>("vibrator");
  for (auto& req : vib->requests()) EXPECT_EQ(req.milliseconds, 50);
}

// The death comes at 0 s and the restart at 1 s, so the completion falls due at 1.5 s while the
// loading bar is filling. At 2 s nothing may be stored; the bar ends at 3 s and the load follows
// 0.1 s later.
TEST_F(GameFlowTest, RestartWithinTheDelayReplaysTheSameMissionWithoutRecordingTheWin) {
  P().SetInt("TempLevelNo", 7);
  P().SetInt("LevelNo", 4);
  GameManager& gm = StartMission();
  engine::Log::ClearLines();
  gm.OnLevelComplete();
  Seconds(1.0f);
  gm.ResetScene();
  gm.ResetScene();  // a second press does nothing
  EXPECT_EQ(Count("RemoteValues.PauseRestart_Interstitial_Ad"), 1);
  EXPECT_TRUE(Find("Loading")->activeSelf());
  EXPECT_EQ(Count("RemoteValues.Show_LoadingScreen_SquareBanner_Ad"), 1);
  engine::Ref<GameManager> old(&gm);
  auto* bar = Find("Loading/Bar")->GetComponent<ui::Image>();
  Seconds(1.0f);
  EXPECT_NEAR(bar->fillAmount, 0.5f, 0.05f) << "the 2 s bar is half full after 1 s";
  EXPECT_EQ(P().GetInt("LevelNo"), 4) << "the delayed completion saw the restart";
  EXPECT_EQ(Count("RemoteValues.GameOverHome_Interstitial_Ad"), 0);
  EXPECT_EQ(Count("RemoteValues.Hide_All_SquareBanner_Ad"), 0);
  // That makes 2.2 s since the press: past the 2 s bar and its 0.1 s wait. The two frames further
  // down let the asynchronous load finish.
  Seconds(1.2f);
  EXPECT_EQ(Count("RemoteValues.Hide_All_SquareBanner_Ad"), 1) << "hidden just before the load";
  Frames(2);
  EXPECT_FALSE(old);
  EXPECT_EQ(P().GetInt("TempLevelNo"), 7);
  EXPECT_EQ(P().GetInt("LevelNo"), 4);
  ASSERT_TRUE(GameManager::Instance);
  EXPECT_EQ(GameManager::Instance->levelNo, 7) << "the same mission again";
}

TEST_F(GameFlowTest, NextAfterTheWinMovesOnAtOnceWithTheWinStored) {
  struct Row {
    const char* why;
    float pressAfter;  // seconds after the winning death; < 0: before any death
    int levelAfter, tempAfter;
    int completionInterstitials;
  };
  // The presses fall on both sides of the completion at 1.5 s. The one at 1.6 s comes after it ran
  // but before the reload at 1.75 s, so it finds the win already stored and must add nothing.
  const Row rows[] = {
      {"pressed at once", 0.0f, 5, 8, 1},
      {"pressed just before the delayed completion", 1.4f, 5, 8, 1},
      {"pressed after the delayed completion ran: nothing more", 1.6f, 5, 8, 1},
      {"pressed before the mission is won: nothing", -1.0f, 4, 7, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    P().DeleteAll();
    P().SetInt("TempLevelNo", 7);
    P().SetInt("LevelNo", 4);
    GameManager& gm = StartMission();
    engine::Log::ClearLines();
    engine::Ref<GameManager> old(&gm);
    if (r.pressAfter >= 0) {
      gm.OnLevelComplete();
      if (r.pressAfter > 0) Seconds(r.pressAfter);
    }
    // The NEXT button is wired in the scene data; here it is pressed by name.
    gm.CallOperation("NextLevel");
    EXPECT_FALSE(Find("Loading")->activeSelf()) << "never the restart's loading panel";
    // No frame has run since the press, so the win must be stored within the call itself and not
    // by the delayed completion.
    EXPECT_EQ(P().GetInt("LevelNo"), r.levelAfter);
    EXPECT_EQ(P().GetInt("TempLevelNo"), r.tempAfter);
    // Longer than the 1.5 s delay and the 0.25 s reload wait together. A completion left pending
    // by the press would show up here as a second ad or a LevelNo of 6.
    Seconds(2.0f);
    EXPECT_EQ(Count("RemoteValues.GameOverHome_Interstitial_Ad"), r.completionInterstitials)
        << "the completion runs once";
    EXPECT_EQ(Count("RemoteValues.PauseRestart_Interstitial_Ad"), 0);
    EXPECT_EQ(P().GetInt("LevelNo"), r.levelAfter) << "the win is stored once";
    if (r.pressAfter < 0) {
      EXPECT_TRUE(old) << "no reload before the win";
    } else {
      EXPECT_FALSE(old) << "the scene was reloaded";
      ASSERT_TRUE(GameManager::Instance);
      EXPECT_EQ(GameManager::Instance->levelNo, 8) << "the next mission, not a replay";
    }
  }
}

TEST_F(GameFlowTest, ARestartReloadsWhateverTheFrameStepAndTheNextRestartWorksToo) {
  for (float step : kFrameSteps) {
    SCOPED_TRACE("frame step " + std::to_string(step));
    // Makes a new engine, so the mission number is stored after it.
    RestartWithFrameStep(step);
    P().SetInt("TempLevelNo", 2);
    StartMission();
    // The second round restarts from the scene that the first one loaded, which shows that the
    // restart flag does not carry over.
    for (int restart = 0; restart < 2; ++restart) {
      SCOPED_TRACE("restart " + std::to_string(restart));
      ASSERT_TRUE(GameManager::Instance);
      GameManager& gm = *GameManager::Instance;
      engine::Ref<GameManager> old(&gm);
      gm.ResetScene();
      ASSERT_TRUE(Find("Loading")->activeSelf());
      Seconds(1.9f);
      EXPECT_TRUE(old) << "not before the 2 s bar";
      // 2.4 s in all, 0.3 s beyond the bar and its wait. That is more than one frame even at the
      // coarsest step of 0.25 s.
      Seconds(0.5f);
      EXPECT_FALSE(old) << "the 2 s bar and its 0.1 s wait are over: the scene reloaded";
      ASSERT_TRUE(GameManager::Instance);
      EXPECT_FALSE(GameManager::Instance->isResetScene) << "the new scene load accepts a restart";
      EXPECT_EQ(GameManager::Instance->levelNo, 2);
    }
  }
}

TEST_F(GameFlowTest, FirstDragHidesTheSelectionButtonAndTheTutorialOnce) {
  GameManager& gm = StartMission();
  Object* tut = Find("Mission 0/Tutorial");
  ASSERT_TRUE(tut->activeSelf());
  gm.NotifyFirstDrag();
  EXPECT_TRUE(gm.isDragOnScreen);
  EXPECT_FALSE(tut->activeSelf());
  EXPECT_FALSE(Find("CharSelectionBtn")->activeSelf());
  // Shown again by hand, so that a second call which hid it once more would be noticed.
  tut->SetActive(true);
  gm.NotifyFirstDrag();
  EXPECT_TRUE(tut->activeSelf()) << "only the first drag of the scene load hides it";
}

TEST_F(GameFlowTest, ASecondDeathDoesNotLengthenTheCameraShake) {
  // Two deaths stay below the quota, so no win reloads the scene and destroys the camera under
  // test.
  g_recipe.quota = 5;
  GameManager& gm = StartMission();
  Object* cam = Find("Camera");
  auto* shake = cam->GetComponent<CameraShake>();
  // Taken before the first death, as the place the camera must leave while shaking and return to
  // afterwards.
  engine::Vec3 rest = cam->localPosition();
  gm.OnLevelComplete();
  Frames(1);
  EXPECT_TRUE(shake->isShake);
  Seconds(0.2f);
  gm.OnLevelComplete();
  EXPECT_GT((cam->localPosition() - rest).Length(), 0.0f) << "the camera jitters";
  Seconds(0.25f);
  EXPECT_TRUE(shake->isShake) << "0.45 s after the first death it still shakes";
  // About 0.57 s after the first death and 0.35 s after the second. A shake restarted by the
  // second death would still be running.
  Seconds(0.1f);
  EXPECT_FALSE(shake->isShake) << "it ends 0.5 s after the first death, not the second";
  EXPECT_FLOAT_EQ(shake->shakeDuration, 0.5f);
  EXPECT_NEAR((cam->localPosition() - rest).Length(), 0, 1e-6) << "back at rest";
}

// The opposite rule to CameraShake: here a later death does extend the shake. With calls at 0 and
// 0.5 s the gain is still full at 1.45 s, where a shake timed from the first call would have
// ended, and it is zero at 1.55 s.
TEST_F(GameFlowTest, RigShakeRunsAtFullGainUntilOneSecondAfterTheLastCall) {
  g_recipe.rigShake = true;
  g_recipe.quota = 5;
  GameManager& gm = StartMission();
  auto* vcam = Find("Camera/VCam")->GetComponent<camrig::VirtualCamera>();
  gm.OnLevelComplete();
  EXPECT_FLOAT_EQ(vcam->noiseAmplitudeGain, 2.5f);
  Seconds(0.5f);
  gm.OnLevelComplete();
  Seconds(0.95f);
  EXPECT_FLOAT_EQ(vcam->noiseAmplitudeGain, 2.5f) << "the second call restarted the second";
  Seconds(0.1f);
  EXPECT_FLOAT_EQ(vcam->noiseAmplitudeGain, 0.0f) << "off at once, no fade";
}

// The slow-motion beat of a death, 0.3 s of real time at 0.35, against the
// other holders of the time scale.
TEST_F(GameFlowTest, TheDeathBeatSlowsTheGameOnceAndGivesNormalSpeedBackExactly) {
  using engine::Time;
  // The scene builder sets only the beat's length, so this is the component's own default speed
  // and must change along with it.
  constexpr float kBeat = 0.35f;
  struct Row {
    const char* why;
    float scaleBefore;                       // the time scale when the first death comes
    // Called right after the first death. It passes the time and makes the checks in between; the
    // final speed is checked by the loop.
    std::function<void(GameManager&)> then;  // what happens from the death on
    float scaleAfter;                        // the time scale once it is all over
    float beat = 0.3f;                       // the beat's real-time length
  };
  const Row rows[] = {
      {"one death: slowed at once, normal speed after 0.3 s", 1,
       [&](GameManager&) {
         EXPECT_FLOAT_EQ(Time::timeScale(), kBeat);
         Seconds(0.25f);
         EXPECT_FLOAT_EQ(Time::timeScale(), kBeat) << "still in the beat";
         Seconds(0.1f);
       },
       1},
      {"a second death during the beat neither restarts nor lengthens it", 1,
       [&](GameManager& gm) {
         Seconds(0.2f);
         gm.OnLevelComplete();
         // 0.35 s after the first death. A beat restarted by the second one at 0.2 s would last
         // until 0.5 s.
         Seconds(0.15f);
         EXPECT_FLOAT_EQ(Time::timeScale(), 1) << "over 0.3 s after the first death";
         EXPECT_FALSE(gm.GetComponent<DeathSlowMotion>()->playing());
       },
       1},
      {"the stage's slow-motion switch holds the time scale: no beat", 0.25f,
       [&](GameManager&) {
         EXPECT_FLOAT_EQ(Time::timeScale(), 0.25f);
         Seconds(0.5f);
       },
       0.25f},
      {"a freeze mid-beat: the beat waits, then runs out its time", 1,
       [&](GameManager&) {
         Seconds(0.1f);
         Time::SetTimeScale(0);  // as an ad holding the game does
         // Seconds() counts real time, so frames go on at time scale 0. The beat must not count
         // this second: it has used 0.1 s before the freeze and 0.15 s after it, and the last 0.1
         // s takes it past its 0.3 s.
         Seconds(1.0f);
         EXPECT_FLOAT_EQ(Time::timeScale(), 0) << "the beat leaves a freeze alone";
         Time::SetTimeScale(kBeat);  // the holder gives back the speed it found
         Seconds(0.15f);
         EXPECT_FLOAT_EQ(Time::timeScale(), kBeat) << "0.25 s of the beat so far";
         Seconds(0.1f);
       },
       1},
      {"the switch turned on mid-beat keeps its own speed", 1,
       [&](GameManager&) {
         Seconds(0.1f);
         Time::SetTimeScale(0.25f);
         // Runs to 0.6 s, well after the beat would have ended, to show that its end does not
         // write normal speed over the switch's 0.25.
         Seconds(0.5f);
       },
       0.25f},
      {"the scene reloaded mid-beat (a long one): the next mission runs at normal speed", 1,
       [&](GameManager& gm) {
         engine::Ref<GameManager> first(&gm);
         gm.ResetScene();
         // Waits frame by frame for the reload. The cap of 600 frames is 10 s at the default step,
         // so a scene that never reloads fails at the check below instead of looping for ever. The
         // row's 60 s beat cannot run out in that time.
         for (int i = 0; i < 600 && first; ++i) Frames(1);
         ASSERT_FALSE(first) << "reloaded";
         EXPECT_TRUE(GameManager::Instance);
       },
       1, 60.0f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    g_recipe.quota = 5;
    g_recipe.deathBeat = r.beat;
    GameManager& gm = StartMission();
    // Set after the load and before the death, so the beat finds this speed when it is asked to
    // start.
    Time::SetTimeScale(r.scaleBefore);
    gm.OnLevelComplete();
    r.then(gm);
    // Compared without tolerance: a speed that is merely close to 1 would stay with the game from
    // then on.
    EXPECT_EQ(Time::timeScale(), r.scaleAfter) << "exactly";
    // Two rows end at 0.25, and the speed must not leak into the next row.
    Time::SetTimeScale(1);
  }
}

TEST_F(GameFlowTest, TheStockDeathBeatJoinsAControllerThatHasNone) {
  GameManager& gm = StartMission();
  gm.object().RemoveComponent(gm.GetComponent<DeathSlowMotion>());
  // The component is still found until a frame has run after its removal.
  Frames(1);
  ASSERT_EQ(gm.GetComponent<DeathSlowMotion>(), nullptr);
  gm.OnLevelComplete();
  auto* beat = gm.GetComponent<DeathSlowMotion>();
  ASSERT_NE(beat, nullptr);
  EXPECT_TRUE(beat->playing());
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), beat->timeScale);
  // Uses the length of the component just added, since the recipe's zero length went with the
  // removed one.
  Seconds(beat->seconds + 0.05f);
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(GameFlowTest, ACharacterBeyondTheListFallsBackToCharacterZeroWithOneLine) {
  P().SetInt("CurrentCharacter", 9);
  // With two characters on, the fallback has to work in both lists, while the log still gets a
  // single line.
  g_recipe.twoCharacters = true;
  StartMission();
  EXPECT_TRUE(Find("Mission 0/Char0")->activeSelf());
  EXPECT_TRUE(Find("Mission 0/CharB0")->activeSelf());
  EXPECT_EQ(Count("stored CurrentCharacter 9 has no copy"), 1);
  P().SetInt("CurrentCharacter", 1);
  // Loads the scene again in the same engine with a valid index, to show that the fallback does
  // not stick.
  StartMission();
  EXPECT_TRUE(Find("Mission 0/Char1")->activeSelf());
  EXPECT_FALSE(Find("Mission 0/Char0")->activeSelf());
}

// Uses a LevelData on its own, without the controller, so the camera can be aimed by nothing but
// the mission object.
TEST_F(GameFlowTest, CamTargetAimsOnlyWhenAsked) {
  Object* vcamObj = Create("VCam");
  auto* vcam = vcamObj->AddComponent<camrig::VirtualCamera>();
  Object* spot = Create("Spot");
  Object* m = Create("Mission");
  // Kept inactive while the fields are filled in, so LevelData starts with complete data when the
  // object is switched on below.
  m->SetActive(false);
  auto* ld = m->AddComponent<LevelData>();
  ld->characters = {Create("C0")};
  ld->cameraTarget = {spot};
  ld->rigVCam = vcam;
  ld->isCamTarget = false;
  m->SetActive(true);
  Frames(1);
  EXPECT_FALSE(vcam->follow) << "isCamTarget false leaves the camera as set";
  ld->isCamTarget = true;
  ld->CamTarget();
  EXPECT_EQ(vcam->follow.get(), spot);
  EXPECT_EQ(vcam->lookAt.get(), spot);
}

class SplashTest : public SteppedFixture {
 protected:
  void SetUp() override {
    SteppedFixture::SetUp();
    engine::Engine::RegisterScene("GamePlay Puppet", [](engine::Scene& s) { s.CreateObject("Arrived"); });
  }
  Splash* Launch() {
    Object* o = Create("Splash");
    auto* s = o->AddComponent<Splash>();
    s->loadingBar = Create("Bar")->AddComponent<ui::Image>();
    return s;
  }
};

TEST_F(SplashTest, LaunchesAreCountedOnceAndTheSecondSetsShowAdOpen) {
  struct Row {
    int gameCounter, showAdOpen;
  };
  // The counter reaches 1 on the first launch and stays there; the second launch sets ShowAdOpen,
  // and the third changes nothing.
  const Row after[] = {{1, 0}, {1, 1}, {1, 1}};
  // Three splash objects in one engine share its stored settings, which is how one test plays
  // three launches.
  for (int launch = 0; launch < 3; ++launch) {
    SCOPED_TRACE(launch);
    Launch();
    Frames(1);
    EXPECT_EQ(E().prefs().GetInt("GameCounter"), after[launch].gameCounter);
    EXPECT_EQ(E().prefs().GetInt("ShowAdOpen"), after[launch].showAdOpen);
    // GetInt gives 0 for an absent key as well, so only HasKey can tell unset from a stored 0.
    EXPECT_EQ(E().prefs().HasKey("ShowAdOpen"), launch > 0) << "the first launch leaves it unset";
  }
}

TEST_F(SplashTest, TheGameplaySceneLoadsAfterFourSecondsWhateverTheFrameStep) {
  for (float step : kFrameSteps) {
    SCOPED_TRACE("frame step " + std::to_string(step));
    RestartWithFrameStep(step);
    Launch();
    // No scene has been loaded yet, so the active name is still empty. The next wait ends at 4.5
    // s, 0.4 s past the bar and its wait, which leaves room for one frame of 0.25 s.
    Seconds(3.9f);
    EXPECT_EQ(E().activeSceneName(), "");
    Seconds(0.6f);
    EXPECT_EQ(E().activeSceneName(), "GamePlay Puppet");
    EXPECT_EQ(engine::Log::Count("replaces the pending load"), 0) << "the load was asked for once";
  }
}

TEST_F(SplashTest, TheBarFollowsGameTimeAndLoadsTheGameplaySceneOnce) {
  Splash* s = Launch();
  auto* bar = s->loadingBar.get();
  auto* fill = bar;
  Frames(1);
  EXPECT_LT(fill->fillAmount, 0.005f) << "the first frame is drawn at 0; its end-of-frame step moves one frame on";
  Seconds(2);
  EXPECT_NEAR(fill->fillAmount, 0.5f, 0.01f);
  E().SetTimeScale(0);
  // Far longer than the whole bar, so a bar that ran on real time would have loaded the scene by
  // now.
  Seconds(10);
  EXPECT_NEAR(fill->fillAmount, 0.5f, 0.01f) << "a paused game holds the bar";
  EXPECT_EQ(E().activeSceneName(), "");
  E().SetTimeScale(1);
  // With the first frame and the 2 s before the pause this comes to just under 4 s of game time.
  // The following 0.2 s passes the 4.1 s at which the load is due.
  Seconds(1.98f);
  EXPECT_EQ(E().activeSceneName(), "") << "not before the 4 s and the 0.1 s wait";
  Seconds(0.2f);
  EXPECT_EQ(E().activeSceneName(), "GamePlay Puppet");
  EXPECT_EQ(engine::Log::Count("replaces the pending load"), 0) << "the load was asked for once";
}

// The game's own gameplay scene, loaded from its scene data: what its win
// screen's button does when pressed.
class GameplaySceneTest : public testing_support::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without its
    // assets.
    ASSERT_GT(GameCommands::PrepareAssets(), 1);
  }
};

TEST_F(GameplaySceneTest, TheNextButtonShownOnAWinStoresItAndLoadsTheNextMission) {
  E().prefs().SetInt("TempLevelNo", 3);
  E().prefs().SetInt("LevelNo", 3);
  E().LoadSceneAsync("GamePlay Puppet");
  Frames(3);
  engine::Ref<GameManager> gm = GameManager::Instance;
  ASSERT_TRUE(gm);
  ASSERT_EQ(gm->levelNo, 3);
  auto* handler = gm->currentMission->GetComponentInChildren<DragHandler>();
  ASSERT_NE(handler, nullptr);
  // A condition on the scene data: one kill wins mission 3. If the data's quota changes, the test
  // stops here and not at a later check that would be harder to read.
  ASSERT_EQ(gm->NoOfCharacterToDead.at(3), 1);
  // Kills the character through its own handler, so the link from the ragdoll to the controller
  // and its win button is tested as well.
  handler->KillPuppet();
  ASSERT_TRUE(gm->ControlBtn && gm->ControlBtn->activeInHierarchy()) << "the win shows the button";
  auto* next = gm->ControlBtn->GetComponent<ui::Button>();
  ASSERT_NE(next, nullptr);
  Seconds(0.5f);
  // Pressed 0.5 s after the win, before the delayed completion is due at 1.5 s, so the press
  // itself has to store the win.
  next->Click();
  EXPECT_EQ(E().prefs().GetInt("LevelNo"), 4) << "the win is stored at the press";
  EXPECT_EQ(E().prefs().GetInt("TempLevelNo"), 4);
  EXPECT_FALSE(gm->Loading->activeSelf()) << "not the restart's loading panel";
  Seconds(0.5f);
  EXPECT_FALSE(gm) << "the scene reloaded";
  ASSERT_TRUE(GameManager::Instance);
  EXPECT_EQ(GameManager::Instance->levelNo, 4);
  EXPECT_EQ(E().prefs().GetInt("LevelNo"), 4) << "the pending completion did not run again";
}

// What a player could see of the gameplay scene outside the mission objects:
// each object's active flag and place, each component's enabled flag, the
// labels' texts, the controller's counters and flags, and the game speed.
std::vector<std::string> SceneState(engine::Engine& e) {
  std::vector<std::string> out;
  GameManager* gm = GameManager::Instance.get();
  // The parent of the current mission, whose whole subtree is left out of the walk. It is null
  // without a controller or a current mission, and then nothing is skipped.
  const Object* missions = gm && gm->currentMission ? gm->currentMission->parent() : nullptr;
  // A std::function, because the lambda calls itself for the children. Each object comes before
  // its children and the children in their order, so two equal scenes give the same lines at the
  // same positions.
  std::function<void(const Object*, const std::string&)> walk = [&](const Object* o, const std::string& at) {
    if (o == missions) return;
    const std::string path = at + "/" + o->name();
    const engine::Vec3 p = o->localPosition();
    char place[96];
    // Three decimals, so that tiny rounding differences in a position do not count as a change.
    std::snprintf(place, sizeof place, " at %.3f %.3f %.3f", double(p.x), double(p.y), double(p.z));
    out.push_back(path + (o->activeSelf() ? " on" : " off") + place);
    for (const auto& c : o->components()) {
      std::string line = path + " " + c->type().name + (c->enabled() ? " enabled" : " disabled");
      if (auto* t = dynamic_cast<const ui::Text*>(c.get())) line += " \"" + t->text + "\"";
      out.push_back(line);
    }
    for (const Object* ch : o->children()) walk(ch, path);
  };
  for (const Object* r : e.activeScene().roots()) walk(r, "");
  if (gm)
    out.push_back("manager: level " + std::to_string(gm->levelNo) + ", dead " + std::to_string(gm->charactersDead) +
                  (gm->isResetScene ? ", resetting" : "") + (gm->isDragOnScreen ? ", dragged" : "") +
                  (gm->isInGamePlay ? ", in play" : ""));
  out.push_back("speed " + std::to_string(e.timeScale()));
  return out;
}

// A switch to a mission starts from the state a first load of it gives: panels
// opened, a win shown, counters and the camera's shake of the mission before do
// not survive it.
TEST_F(GameplaySceneTest, ASwitchStartsFromTheStateOfAFirstLoad) {
  // Sets both settings, so the label matches as well as the mission, and runs the same three
  // frames each time, so two snapshots show scenes of equal age.
  auto load = [&](int mission) {
    E().prefs().SetInt("TempLevelNo", mission);
    E().prefs().SetInt("LevelNo", mission);
    E().LoadSceneAsync("GamePlay Puppet");
    Frames(3);
    return SceneState(E());
  };
  const std::vector<std::string> first = load(6);
  ASSERT_TRUE(GameManager::Instance);
  // Guards the comparison at the end: two nearly empty snapshots would match without proving
  // anything.
  ASSERT_GT(first.size(), 100u) << "the whole screen was looked at";

  // Play the mission into a state a fresh load never shows.
  GameManager& gm = *GameManager::Instance;
  gm.OpenSettingPanel();
  gm.OpenCharacterPanel(true);
  gm.NotifyFirstDrag();
  auto* handler = gm.currentMission->GetComponentInChildren<DragHandler>();
  ASSERT_NE(handler, nullptr);
  handler->KillPuppet();
  Frames(5);
  // Also a guard. If the play had left no trace, an equal state after the return would say nothing
  // about the switch.
  ASSERT_NE(SceneState(E()), first) << "the mission was played into another state";

  // Through another mission and back.
  load(7);
  const std::vector<std::string> again = load(6);
  // Must hold before the loop, which indexes both lists by the same number.
  ASSERT_EQ(again.size(), first.size());
  // Compared line by line, so that a failure names the object or component that kept its old
  // state.
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(again[i], first[i]) << "line " << i;
}

}  // namespace
