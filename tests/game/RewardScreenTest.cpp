// The level-complete reward screen in the real gameplay scene: the offer is
// never character 0 nor the one in use; the claim through a rewarded test ad
// (granted, closed early, no ad, offline); the trial replaced at the next
// decline; no offer at all when there is no other character; and the won
// mission's gift button that opens it instead of the next mission.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "app/Autoplay.h"
#include "game/LevelComplete.h"
#include "game/LevelData.h"
#include "platform/host/DeviceNetwork.h"
#include "platform/render/Camera.h"
#include "support/ScreensFixture.h"

namespace {

const std::string kScreen = "Canvas/LevelComplete";

class RewardScreenTest : public testing_support::ScreensFixture {
 protected:
  LevelComplete& Open() {
    Find(kScreen)->SetActive(true);
    Frames(2);
    return *Get<LevelComplete>(kScreen);
  }
  int Stored(const char* key) { return E().prefs().GetInt(key, -1); }
  int ShownCopy() {
    int shown = -1, count = 0;
    for (int i = 0; i < 6; ++i)
      if (Find("RewardShowcase/Models/Model" + std::to_string(i))->activeSelf()) shown = i, ++count;
    return count == 0 ? -1 : count == 1 ? shown : -2;
  }
  // The exit's loading panel runs its bar, then the kit characters' scene is up.
  bool LeftForTheKitScene() {
    if (!Find("Canvas/Loading")->activeSelf()) return false;
    if (!Until([&] { return E().activeSceneName() == "GamePlay" && GameManager::Instance; }, 400)) return false;
    Frames(3);
    return true;
  }
};

TEST_F(RewardScreenTest, TheOfferIsNeverCharacterZeroNorTheOneInUse) {
  StartGame();
  for (int current : {0, 2, 5}) {
    SCOPED_TRACE("current character " + std::to_string(current));
    std::set<int> offered;
    for (int draw = 0; draw < 12; ++draw) {
      E().prefs().SetInt("CurrentCharacter", current);
      LoadMission(0);
      LevelComplete& screen = Open();
      const int offer = screen.offered();
      EXPECT_GE(offer, 1);
      EXPECT_LE(offer, 5);
      EXPECT_NE(offer, current);
      EXPECT_EQ(ShownCopy(), offer) << "only the offered character stands on the stage";
      EXPECT_TRUE(Find("RewardShowcase")->activeSelf());
      EXPECT_EQ(render::Camera::main()->object().name(), "RewardCamera");
      EXPECT_EQ(Stored("CurrentCharacter"), current) << "opening changes nothing";
      offered.insert(offer);
    }
    EXPECT_GE(offered.size(), 3u) << "the draw varies";
  }
}

TEST_F(RewardScreenTest, TheClaimTakesTheOfferOnlyWhenTheRewardIsEarned) {
  struct Row {
    const char* why;
    enum { Granted, ClosedEarly, NoAd, Offline } kind;
  };
  const Row rows[] = {
      {"the ad runs to its reward", Row::Granted},
      {"the ad is left before its reward", Row::ClosedEarly},
      {"no ad is ready", Row::NoAd},
      {"offline: no ad is asked for", Row::Offline},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    NewEngine(true);
    E().prefs().SetInt("Char2", 1);
    E().prefs().SetInt("CurrentCharacter", 2);
    E().prefs().SetInt("DefaultCharacter", 2);
    StartGame();
    if (row.kind == Row::NoAd) {
      UseFill(0);
      acorn->rewardedAd.reset();
    }
    if (row.kind == Row::Offline) host::DeviceNetwork::SetOverride(host::NetworkReachability::NotReachable);
    const int offer = Open().offered();
    Tap(kScreen + "/ClaimBtn");
    if (row.kind == Row::Granted) FinishAd(AdEnd::Granted);
    else if (row.kind == Row::ClosedEarly) FinishAd(AdEnd::ClosedEarly);
    else {
      Frames(60);
      EXPECT_EQ(sdk::TestAdView::Current(), nullptr) << "no ad shows";
    }
    host::DeviceNetwork::SetOverride(std::nullopt);
    if (row.kind == Row::Granted) {
      EXPECT_EQ(Stored("CurrentCharacter"), offer) << "the trial character plays next";
      EXPECT_EQ(Stored("DefaultCharacter"), 2) << "the player's own choice is kept";
      EXPECT_TRUE(LeftForTheKitScene());
      continue;
    }
    EXPECT_EQ(Stored("CurrentCharacter"), 2);
    EXPECT_EQ(Stored("DefaultCharacter"), 2);
    EXPECT_TRUE(Find(kScreen)->activeSelf()) << "the offer stays";
    EXPECT_FALSE(Find("Canvas/Loading")->activeSelf());
    // Declining is still open.
    Tap(kScreen + "/NoThanksBtn");
    EXPECT_EQ(Stored("CurrentCharacter"), 2);
    EXPECT_TRUE(LeftForTheKitScene());
  }
}

TEST_F(RewardScreenTest, TheNextDeclineReplacesTheTrialWithThePlayersOwnCharacter) {
  E().prefs().SetInt("Char1", 1);
  E().prefs().SetInt("CurrentCharacter", 1);
  E().prefs().SetInt("DefaultCharacter", 1);
  StartGame();
  const int trial = Open().offered();
  Tap(kScreen + "/ClaimBtn");
  FinishAd(AdEnd::Granted);
  ASSERT_TRUE(LeftForTheKitScene());
  EXPECT_EQ(Stored("CurrentCharacter"), trial);
  auto* data = GameManager::Instance->currentMission->GetComponent<LevelData>();
  EXPECT_EQ(data->currentCharacter, data->characters[std::size_t(trial)]) << "the kit scene plays the trial character";

  // The kit scene's own reward screen, declined.
  LevelComplete& again = Open();
  EXPECT_NE(again.offered(), trial) << "the trial character is the one in use now";
  Tap(kScreen + "/NoThanksBtn");
  EXPECT_EQ(Stored("CurrentCharacter"), 1);
  EXPECT_EQ(Stored("DefaultCharacter"), 1);
  EXPECT_TRUE(LeftForTheKitScene());

  // And after a restart of the game the stored keys still say so.
  Restart();
  EXPECT_EQ(Stored("CurrentCharacter"), 1);
  EXPECT_EQ(Stored("DefaultCharacter"), 1);
  EXPECT_EQ(E().prefs().GetInt("Char" + std::to_string(trial), -1), -1) << "a trial unlocks nothing";
}

TEST_F(RewardScreenTest, WithNoOtherCharacterToOfferTheScreenLeavesAsDeclined) {
  StartGame();
  E().prefs().SetInt("CurrentCharacter", 1);
  E().prefs().SetInt("DefaultCharacter", 0);
  // Two showcase copies and character 1 in use: character 0 is never offered, so none is left.
  auto* screen = Get<LevelComplete>(kScreen);
  screen->characters.resize(2);
  Open();
  EXPECT_EQ(screen->offered(), -1);
  EXPECT_EQ(ShownCopy(), -1) << "no copy is shown";
  EXPECT_EQ(Stored("CurrentCharacter"), 0) << "back to the default character";
  EXPECT_TRUE(LeftForTheKitScene());
}

TEST_F(RewardScreenTest, TheWonMissionsGiftButtonOpensTheScreenInsteadOfTheNextMission) {
  StartGame(0);
  // Mission 0's solution track, through the game camera.
  std::ifstream track(Autoplay::TrackPath(0));
  ASSERT_TRUE(track);
  std::string text, line;
  while (std::getline(track, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    double t;
    std::string kind;
    float x = 0, y = 0;
    f >> t >> kind >> x >> y;
    const engine::Vec3 p = render::Camera::main()->WorldToScreenPoint({x, y, 0});
    text += std::to_string(t) + " " + kind + " " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
  }
  const double start = E().realTime();
  PlayScript(text, start);
  ASSERT_TRUE(Until([] { return GameManager::Instance->charactersDead >= 1; }, 400));
  ASSERT_TRUE(Find("Canvas/ControlBtn")->activeSelf());
  // The track lifts its finger at 3 s; the next mission would load 1.5 s after the win.
  Until([&] { return E().realTime() > start + 3.1; });
  ASSERT_TRUE(GameManager::Instance->IsInvoking("LevelComplete"));
  Tap("Canvas/ControlBtn/GiftBtn");
  EXPECT_TRUE(Find(kScreen)->activeSelf());
  EXPECT_FALSE(Find("Canvas/ControlBtn")->activeSelf());
  EXPECT_EQ(Stored("LevelNo"), 1) << "the win is stored";
  EXPECT_EQ(Stored("TempLevelNo"), 1);
  Frames(150);
  EXPECT_EQ(E().activeSceneName(), "GamePlay Puppet") << "no reload under the screen";
  EXPECT_TRUE(Find(kScreen)->activeSelf());
  Tap(kScreen + "/NoThanksBtn");
  EXPECT_TRUE(LeftForTheKitScene());
  EXPECT_EQ(GameManager::Instance->levelNo, 1) << "the next mission";
}

}  // namespace
