// The character selection panel in the real gameplay scene: the first opening,
// the carousel's snap under a mouse drag, the arrows' stops, the two-tap
// unlock through a rewarded test ad (granted, closed early, no ad, offline),
// the stored keys across a restart of the game, the character put into the
// running mission, and a touch script that unlocks character 3 and wins a
// mission with it. The carousel's own arithmetic with fewer or more entries
// runs on a small carousel built in code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "app/Autoplay.h"
#include "game/CharacterSelection.h"
#include "game/LevelData.h"
#include "game/swipe.h"
#include "platform/host/DeviceNetwork.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/Text.h"
#include "ragdoll/DragHandler.h"
#include "support/EngineFixture.h"
#include "support/ScreensFixture.h"

namespace {

const std::string kPanel = "Canvas/CharacterSelectionPanel";
const std::string kCarousel = kPanel + "/Carousel";
const std::string kEntries = kCarousel + "/Strip/Entries";
std::string Entry(int i) { return kEntries + "/Entry" + std::to_string(i); }

class CharacterCarouselTest : public testing_support::ScreensFixture {
 protected:
  void OpenPanel() {
    Tap("Canvas/CharSelectionBtn");
    ASSERT_TRUE(Find(kPanel)->activeSelf());
    // The carousel snaps to the stored character a quarter second in, and its
    // transition window stays open for a second after that.
    Frames(90);
  }
  swipe& Carousel() { return *Get<swipe>(kEntries); }
  CharacterSelection& Selection() { return *Get<CharacterSelection>(kPanel); }
  ui::Scrollbar& Bar() { return *Get<ui::Scrollbar>(kCarousel + "/Bar"); }
  // Badge `child` (0 lock, 1 selected, 2 unlocked) of entry i is shown.
  bool Badge(int i, int child) { return Find(Entry(i))->child(child)->activeSelf(); }
  int ShownModel() {
    int shown = -1, count = 0;
    for (int i = 0; i < 6; ++i)
      if (Find("CharacterShowcase/Models/Model" + std::to_string(i))->activeSelf()) shown = i, ++count;
    return count == 1 ? shown : -2;
  }
  // Pixels of finger travel that move the bar from 0 to 1.
  float TravelPixels() {
    auto* view = Get<ui::ScrollRect>(kCarousel);
    return view->contentTravel() * view->object().lossyScale().x;
  }
  int Stored(const char* key) { return E().prefs().GetInt(key, -1); }
};

TEST_F(CharacterCarouselTest, TheFirstOpeningStoresCharacterZeroAndShowsItOnItsStage) {
  StartGame();
  OpenPanel();
  EXPECT_EQ(Stored("Char0"), 1);
  EXPECT_EQ(Stored("CurrentCharacter"), 0);
  EXPECT_EQ(Stored("DefaultCharacter"), 0);
  for (int i = 1; i < 6; ++i) EXPECT_EQ(Stored(("Char" + std::to_string(i)).c_str()), -1) << "never written";
  EXPECT_TRUE(Badge(0, 1) && !Badge(0, 0) && !Badge(0, 2)) << "character 0: selected";
  EXPECT_EQ(Find(Entry(0))->GetComponent<ui::Image>()->sprite, Selection().selectedState);
  for (int i = 1; i < 6; ++i)
    EXPECT_TRUE(Badge(i, 0) && !Badge(i, 1) && !Badge(i, 2)) << "character " << i << ": locked";
  EXPECT_EQ(ShownModel(), 0);
  EXPECT_EQ(Get<ui::Text>(kPanel + "/SelectBtn/Label")->text, "SELECTED");
  ASSERT_NE(render::Camera::main(), nullptr);
  EXPECT_EQ(render::Camera::main()->object().name(), "ShowcaseCamera") << "the screen shows the showcase stage";
  EXPECT_FALSE(GameManager::Instance->isInGamePlay) << "no drags while selecting";
  EXPECT_FALSE(Find("Canvas/SettingBtn")->activeSelf()) << "the game's buttons are hidden under the panel";
  EXPECT_FALSE(Find("Canvas/GoalTxt")->activeSelf()) << "so is the mission's goal line";

  Tap(kPanel + "/CloseBtn");
  EXPECT_FALSE(Find(kPanel)->activeSelf());
  EXPECT_EQ(render::Camera::main()->object().name(), "Main Camera");
  EXPECT_TRUE(GameManager::Instance->isInGamePlay);
  EXPECT_TRUE(Find("Canvas/SettingBtn")->activeSelf());
  EXPECT_TRUE(Find("Canvas/GoalTxt")->activeSelf());
}

TEST_F(CharacterCarouselTest, AMouseDragMovesTheCarouselAndItSnapsToTheNearestEntryOnRelease) {
  StartGame();
  OpenPanel();
  struct Row {
    const char* why;
    float value;  // where the drag leaves the bar (before clamping)
    int entry;    // the entry it snaps to; positions are entry / 5
  };
  const Row rows[] = {
      {"a little right of the first entry", 0.04f, 0},
      {"past half a step toward the second", 0.13f, 1},
      {"just short of half a step back from the fourth", 0.62f, 3},
      {"near the right end", 0.93f, 5},
      {"dragged past the right end", 1.4f, 5},
      {"dragged past the left end", -0.5f, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    const float start = Bar().value;
    const engine::Vec2 from = Centre(kCarousel) + engine::Vec2{0, 0};
    const float x0 = Centre(Entry(0)).x;
    const float dx = -(row.value - start) * TravelPixels();
    Drag(from, dx);
    const float held = std::clamp(row.value, 0.0f, 1.0f);
    EXPECT_NEAR(Bar().value, held, 2e-3f) << "the bar follows the finger";
    EXPECT_NEAR(Centre(Entry(0)).x - x0, -(held - start) * TravelPixels(), 1.5f) << "the entries move with it";
    Release(from + engine::Vec2{dx, 0});
    Frames(150);
    EXPECT_NEAR(Bar().value, static_cast<float>(row.entry) / 5.0f, 1e-3f) << "snapped";
    EXPECT_EQ(Carousel().CharacterIndex, row.entry);
    EXPECT_NEAR(Centre(Entry(row.entry)).x, 640, 1.5f) << "the snapped entry is in the middle of the screen";
    EXPECT_GT(Find(Entry(row.entry))->localScale().x, 1.15f) << "the centred entry is enlarged";
    EXPECT_EQ(Stored("CurrentCharacter"), 0) << "a swipe alone selects nothing";
  }
  // Exactly on the border between the second and third entries no entry is
  // centred, so nothing pulls the bar either way.
  const int before = Carousel().CharacterIndex;
  Touch(input::InputEventType::PointerDown, Centre(kPanel + "/Title"));
  Frames(2);
  Bar().SetValue(0.3f);
  Frames(2);
  Release(Centre(kPanel + "/Title"));
  Frames(60);
  EXPECT_FLOAT_EQ(Bar().value, 0.3f);
  EXPECT_EQ(Carousel().CharacterIndex, before);
}

TEST_F(CharacterCarouselTest, TheArrowsStopAtBothEndsAndNeverStartAnUnlock) {
  StartGame();
  OpenPanel();
  for (int i = 0; i < 8; ++i) {
    Tap(kPanel + "/RightBtn");
    Frames(20);
  }
  EXPECT_EQ(Carousel().CharacterIndex, 5) << "the right arrow stops at the last character";
  Frames(120);
  EXPECT_NEAR(Bar().value, 1.0f, 1e-3f);
  EXPECT_EQ(ShownModel(), 5) << "the locked character's model is shown";
  EXPECT_EQ(Get<ui::Text>(kPanel + "/SelectBtn/Label")->text, "UNLOCK") << "the select button offers the unlock ad";
  EXPECT_LE(Selection().counter, 1);
  for (int i = 0; i < 8; ++i) {
    Tap(kPanel + "/LeftBtn");
    Frames(20);
  }
  EXPECT_EQ(Carousel().CharacterIndex, 0);
  Frames(120);
  EXPECT_NEAR(Bar().value, 0.0f, 1e-3f);
  EXPECT_EQ(sdk::TestAdView::Current(), nullptr) << "no unlock ad";
  EXPECT_EQ(Stored("CurrentCharacter"), 0);
  EXPECT_EQ(Stored("Char5"), -1);
}

TEST_F(CharacterCarouselTest, TheSecondTapOnALockedCharacterUnlocksItOnlyWhenTheRewardIsEarned) {
  struct Row {
    const char* why;
    enum { Granted, ClosedEarly, NoAd, Offline } kind;
    bool unlocked;
  };
  const Row rows[] = {
      {"the ad runs to its reward", Row::Granted, true},
      {"the ad is closed before its reward", Row::ClosedEarly, false},
      {"no ad is ready", Row::NoAd, false},
      {"the device is offline: no ad is asked for", Row::Offline, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    NewEngine(true);
    StartGame();
    if (row.kind == Row::NoAd) {
      UseFill(0);
      acorn->rewardedAd.reset();
    }
    if (row.kind == Row::Offline) host::DeviceNetwork::SetOverride(host::NetworkReachability::NotReachable);
    OpenPanel();
    Tap(Entry(3));
    Frames(90);
    EXPECT_EQ(ShownModel(), 3) << "the first tap shows the locked character";
    EXPECT_EQ(Stored("CurrentCharacter"), 0) << "and selects nothing";
    EXPECT_EQ(sdk::TestAdView::Current(), nullptr);
    Tap(Entry(3));
    if (row.kind == Row::Granted) FinishAd(AdEnd::Granted);
    else if (row.kind == Row::ClosedEarly) FinishAd(AdEnd::ClosedEarly);
    else {
      Frames(60);
      EXPECT_EQ(sdk::TestAdView::Current(), nullptr) << "no ad shows";
    }
    Frames(30);
    EXPECT_EQ(Stored("Char3"), row.unlocked ? 1 : -1);
    EXPECT_EQ(Stored("CurrentCharacter"), row.unlocked ? 3 : 0);
    EXPECT_EQ(Stored("DefaultCharacter"), row.unlocked ? 3 : 0);
    EXPECT_EQ(Badge(3, 0), !row.unlocked) << "lock badge";
    EXPECT_EQ(Badge(3, 1), row.unlocked) << "selected badge";
    EXPECT_EQ(Selection().counter, row.unlocked ? 0 : 2);
    host::DeviceNetwork::SetOverride(std::nullopt);
    if (!row.unlocked) continue;

    // The game started again: the unlock and the selection were stored.
    Restart();
    OpenPanel();
    EXPECT_EQ(Stored("Char3"), 1);
    EXPECT_TRUE(Badge(3, 1) && !Badge(3, 0)) << "character 3 is the selected one";
    EXPECT_TRUE(!Badge(0, 1) && Badge(0, 2)) << "character 0 is unlocked, not selected";
    EXPECT_EQ(Carousel().CharacterIndex, 3) << "the carousel opens on the stored character";
    EXPECT_EQ(ShownModel(), 3);
  }
}

TEST_F(CharacterCarouselTest, ClosingThePanelPutsTheSelectedCharacterIntoTheRunningMission) {
  E().prefs().SetInt("Char2", 1);
  StartGame(7);  // a two-character mission
  LevelData* data = GameManager::Instance->currentMission->GetComponent<LevelData>();
  ASSERT_TRUE(data->istwoCharacter);
  EXPECT_EQ(data->currentCharacter, data->characters[0]);
  OpenPanel();
  Tap(Entry(2));
  EXPECT_EQ(Stored("CurrentCharacter"), 2);
  EXPECT_EQ(Stored("DefaultCharacter"), 2);
  Tap(kPanel + "/CloseBtn");
  EXPECT_EQ(data->currentCharacter, data->characters[2]);
  EXPECT_EQ(data->currentCharacter2, data->charactersList2[2]);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(data->characters[std::size_t(i)]->activeInHierarchy(), i == 2) << i;
    EXPECT_EQ(data->charactersList2[std::size_t(i)]->activeInHierarchy(), i == 2) << i;
  }
}

// The player's path as a touch script on the default 1280 x 720 screen: open
// the carousel, swipe three entries to the left, tap SELECT twice (the second
// asks for the unlock ad), let the ad grant, tap PLAY, then play mission 0's
// solution track with the new character.
TEST_F(CharacterCarouselTest, ATouchScriptUnlocksCharacterThreeAndWinsAMissionWithIt) {
  StartGame(0);
  const char* script =
      "0.10 down 100 595\n"  // CHARACTERS
      "0.15 up 100 595\n"
      "0.80 down 900 260\n"  // swipe left over the carousel: 3 entries of 170 pixels
      "0.85 move 800 260\n"
      "0.90 move 650 261\n"
      "0.95 move 500 262\n"
      "1.00 move 390 262\n"
      "1.05 up 390 262\n"
      "2.50 down 510 70\n"  // SELECT
      "2.55 up 510 70\n"
      "2.80 down 510 70\n"  // SELECT again: the unlock ad
      "2.85 up 510 70\n"
      "4.50 down 770 70\n"  // PLAY, once the ad has granted and closed
      "4.55 up 770 70\n";
  const double t0 = E().realTime();
  PlayScript(script, t0);
  Until([&] { return E().realTime() > t0 + 2.2; });
  EXPECT_EQ(Carousel().CharacterIndex, 3) << "the swipe ends on character 3";
  Until([&] { return E().realTime() > t0 + 4.8; });
  ASSERT_FALSE(Find(kPanel)->activeSelf()) << "PLAY closed the panel";
  EXPECT_EQ(Stored("Char3"), 1);
  EXPECT_EQ(Stored("CurrentCharacter"), 3);
  EXPECT_EQ(Stored("DefaultCharacter"), 3);
  LevelData* data = GameManager::Instance->currentMission->GetComponent<LevelData>();
  ASSERT_EQ(data->currentCharacter, data->characters[3]) << "the mission plays character 3";

  // Mission 0's solution track, its stage coordinates through the game camera.
  std::ifstream track(Autoplay::TrackPath(0));
  ASSERT_TRUE(track);
  const double m0 = E().realTime();
  std::string line;
  while (std::getline(track, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    double t;
    std::string kind;
    float x = 0, y = 0;
    f >> t >> kind >> x >> y;
    const engine::Vec3 p = render::Camera::main()->WorldToScreenPoint({x, y, 0});
    input::InputEvent e;
    e.type = kind == "down" ? input::InputEventType::PointerDown
             : kind == "up" ? input::InputEventType::PointerUp
                            : input::InputEventType::PointerMove;
    e.position = {p.x, p.y};
    script_->Add(m0 + t, e);
  }
  ASSERT_TRUE(Until([] { return GameManager::Instance->charactersDead >= 1; }, 600)) << "the mission is won";
  EXPECT_TRUE(Find("Missions/Mission 00/Cast/Char3/Drag")->GetComponent<DragHandler>()->isDead) << "character 3 died";
  Until([&] { return E().prefs().GetInt("LevelNo") == 1; }, 300);
  EXPECT_EQ(Stored("LevelNo"), 1);
  EXPECT_EQ(Stored("CurrentCharacter"), 3) << "the next mission keeps character 3";
}

// The carousel's arithmetic alone: entries built in code, no scene.
class SmallCarouselTest : public testing_support::EngineFixture {
 protected:
  swipe* Build(int entries) {
    E().BeginBuild();
    engine::Object* barObj = Create("Bar");
    barObj->AddComponent<ui::Scrollbar>();
    engine::Object* strip = Create("Entries");
    for (int i = 0; i < entries; ++i) Create(("Entry" + std::to_string(i)).c_str(), strip);
    auto* s = strip->AddComponent<swipe>();
    s->scrollbar = barObj;
    E().EndBuild();
    bar = barObj->GetComponent<ui::Scrollbar>();
    return s;
  }
  ui::Scrollbar* bar = nullptr;
};

TEST_F(SmallCarouselTest, FewerOrMoreEntriesStopAtTheLastAndOneEntryDividesByNothing) {
  struct Row {
    int entries;
    int stop;  // where the right arrow stops
  };
  for (const Row row : {Row{1, 0}, Row{3, 2}, Row{6, 5}, Row{8, 7}}) {
    SCOPED_TRACE(std::to_string(row.entries) + " entries");
    TearDown();
    SetUp();
    swipe* s = Build(row.entries);
    Frames(30);
    for (int i = 0; i < row.entries + 3; ++i) {
      s->RightFunc();
      Frames(2);
    }
    EXPECT_EQ(s->CharacterIndex, row.stop);
    Frames(120);
    ASSERT_TRUE(std::isfinite(bar->value));
    EXPECT_NEAR(bar->value, row.entries > 1 ? 1.0f : 0.0f, 1e-3f);
    ASSERT_EQ(int(s->pos.size()), row.entries);
    for (float p : s->pos) EXPECT_TRUE(std::isfinite(p));
  }
}

// A click found by the clicked button's place among its siblings: the carousel
// moves there, the button gets the name "." back once the move has run (so the
// next click can be found), and the click never counts toward an unlock.
TEST_F(SmallCarouselTest, AClickIsFoundByTheButtonsPlaceAmongItsSiblings) {
  swipe* s = Build(6);
  std::vector<ui::Button*> buttons;
  for (int i = 0; i < 6; ++i) buttons.push_back(s->object().child(i)->AddComponent<ui::Button>());
  Frames(30);
  s->WhichBtnClicked(buttons[4]);
  EXPECT_EQ(s->PreviousCharacterIndex, 4);
  EXPECT_NEAR(s->scrollTarget(), 0.8f, 1e-5f);
  Frames(150);
  EXPECT_NEAR(bar->value, 0.8f, 1e-3f);
  EXPECT_EQ(s->CharacterIndex, 4);
  EXPECT_EQ(buttons[4]->object().name(), ".");
  s->WhichBtnClicked(buttons[1]);
  Frames(150);
  EXPECT_EQ(s->CharacterIndex, 1) << "the renamed button does not shadow the next click";
}

}  // namespace
