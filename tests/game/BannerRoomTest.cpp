// The play screen makes room for an ad banner: with a banner up at any place
// either network puts one, no control of the play screen lies under it, the
// controls stay on the screen and apart from each other, and once the banner
// goes every control is back where it was. Also the rule itself on a small
// fixture: a corner column moves as one, controls beside a banner stay.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/GameCommands.h"
#include "platform/engine/SceneData.h"
#include "platform/sdk/AcornAdRequest.h"
#include "platform/sdk/AcornBannerView.h"
#include "platform/sdk/OakSdk.h"
#include "platform/sdk/TestBannerView.h"
#include "platform/ui/KeepClear.h"
#include "platform/ui/ScreenCover.h"
#include "support/BannerNetworks.h"
#include "support/RenderFixture.h"

using ui::Rect;

namespace {

bool Overlap(const Rect& a, const Rect& b) {
  constexpr float kSlack = 0.5f;  // touching edges are allowed
  return a.x + a.width > b.x + kSlack && b.x + b.width > a.x + kSlack && a.y + a.height > b.y + kSlack &&
         b.y + b.height > a.y + kSlack;
}

std::string Describe(const Rect& r) {
  return "(" + std::to_string(int(r.x)) + ", " + std::to_string(int(r.y)) + ", " + std::to_string(int(r.width)) +
         " x " + std::to_string(int(r.height)) + ")";
}

using sdk::AcornAdPosition;
using sdk::AcornAdSize;
using sdk::OakAdPosition;

// A banner put up by one of the two networks' stand-ins.
struct Case {
  const char* name;
  bool oak;
  OakAdPosition oakPosition;
  AcornAdPosition acornPosition;
  AcornAdSize acornSize;
  bool apart;  // the pieces also keep apart from each other
};

class BannerRoomTest : public testing_support::RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    ASSERT_GT(GameCommands::PrepareAssets(), 1);
    ASSERT_TRUE(testing_support::StartBannerNetworksWithFullFill());
    Frames(1);
  }

  void LoadMission(int mission) {
    E().prefs().SetInt("TempLevelNo", mission);
    E().LoadSceneAsync("GamePlay Puppet");
    Frames(3);
    ASSERT_EQ(E().activeSceneName(), "GamePlay Puppet");
  }
  Rect ScreenRect(const std::string& path) {
    engine::Object* o = E().activeScene().Find(path);
    EXPECT_NE(o, nullptr) << path;
    return o ? o->GetComponent<ui::RectTransform>()->screenRect() : Rect{};
  }
  std::map<std::string, Rect> Layout(const std::vector<std::string>& pieces) {
    std::map<std::string, Rect> out;
    for (const std::string& p : pieces) out[p] = ScreenRect(p);
    return out;
  }
  // The one banner the view has up, once it is drawn and the screen has laid out around it.
  std::optional<Rect> BannerUp() {
    for (int i = 0; i < 200; ++i) {
      if (auto* view = sdk::TestBannerView::Current())
        if (view->keys().size() == 1) {
          Frames(2);
          return sdk::TestBannerView::ScreenRect(view->keys()[0]);
        }
      Frames(1);
    }
    return std::nullopt;
  }
  void WaitGone() {
    for (int i = 0; i < 20; ++i) {
      auto* view = sdk::TestBannerView::Current();
      if (!view || view->keys().empty()) break;
      Frames(1);
    }
    Frames(2);
  }
  // Puts a banner up for each case, on a landscape and a portrait phone, and
  // checks `pieces`: none under the banner (except `pictures`, which only follow
  // a control), all on the screen, apart from each other where the case says so
  // (a pair of a piece and a path prefix in `shownApart` is never shown
  // together, or is one control), and all back in place once the banner goes.
  void MakesRoom(const std::vector<std::string>& pieces, const std::vector<Case>& cases,
                 const std::vector<std::string>& pictures,
                 const std::vector<std::pair<std::string, std::string>>& shownApart) {
    // A landscape phone and a portrait one, where a corner banner spans almost half the width.
    for (const auto& [width, height] : {std::pair{1280, 720}, std::pair{720, 1280}})
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " on " + std::to_string(width) + "x" + std::to_string(height));
        render::Screen::SetSize(width, height);
        Frames(2);
        const std::map<std::string, Rect> home = Layout(pieces);
        std::shared_ptr<sdk::AcornBannerView> acorn;
        if (c.oak) {
          sdk::OakSdk::Get().CreateBanner("strip", c.oakPosition);
          Frames(2);
          sdk::OakSdk::Get().ShowBanner("strip");
        } else {
          acorn = sdk::AcornBannerView::Create("unit", c.acornSize, c.acornPosition);
          acorn->LoadAd(sdk::AcornAdRequest::Builder().Build());
        }
        const std::optional<Rect> banner = BannerUp();
        ASSERT_TRUE(banner) << "the banner is drawn";

        const std::map<std::string, Rect> now = Layout(pieces);
        for (const auto& [p, r] : now) {
          if (std::find(pictures.begin(), pictures.end(), p) == pictures.end()) {
            EXPECT_FALSE(Overlap(r, *banner))
                << p << " at " << Describe(r) << " lies under the banner at " << Describe(*banner);
          }
          EXPECT_TRUE(r.x >= -0.5f && r.y >= -0.5f && r.x + r.width <= float(width) + 0.5f &&
                      r.y + r.height <= float(height) + 0.5f)
              << p << " left the screen: " << Describe(r);
        }
        if (c.apart)
          for (auto i = now.begin(); i != now.end(); ++i)
            for (auto j = std::next(i); j != now.end(); ++j) {
              const bool together = std::any_of(shownApart.begin(), shownApart.end(), [&](const auto& pair) {
                return i->first == pair.first && j->first.starts_with(pair.second);
              });
              if (together) continue;
              EXPECT_FALSE(Overlap(i->second, j->second))
                  << i->first << " " << Describe(i->second) << " overlaps " << j->first << " " << Describe(j->second);
            }

        if (c.oak) sdk::OakSdk::Get().DestroyBanner("strip");
        else acorn->Destroy();
        WaitGone();
        for (const auto& [p, r] : Layout(pieces)) {
          EXPECT_NEAR(r.x, home.at(p).x, 0.01f) << p << " is back";
          EXPECT_NEAR(r.y, home.at(p).y, 0.01f) << p << " is back";
        }
      }
  }
};

TEST_F(BannerRoomTest, NoControlOfThePlayScreenLiesUnderABannerAndAllComeBackWhenItGoes) {
  // Mission 14 carries the stage's slow-motion buttons at the bottom corners; the
  // first tutorial strip and the won mission's NEXT (with its title and gift
  // button) are shown too, so every control of the play screen is up at once.
  LoadMission(14);
  const std::vector<std::string> pieces = {"Canvas/LevelNoTxt",
                                           "Canvas/GoalTxt",
                                           "Canvas/SettingBtn",
                                           "Canvas/CharSelectionBtn",
                                           "Canvas/HintBtn",
                                           "Canvas/RestartBtn",
                                           "Canvas/Tutorial 0",
                                           "Canvas/ControlBtn",
                                           "Canvas/ControlBtn/Banner",
                                           "Canvas/ControlBtn/GiftBtn",
                                           "Missions/Mission 14/SlowmoControls/SlowmoOnBtn",
                                           "Missions/Mission 14/SlowmoControls/SlowmoOffBtn"};
  E().activeScene().Find("Canvas/Tutorial 0")->SetActive(true);
  E().activeScene().Find("Canvas/ControlBtn")->SetActive(true);
  Seconds(1);  // the NEXT button's pop-in is over

  const AcornAdSize strip = AcornAdSize::Banner();
  const std::vector<Case> cases = {
      {"second network, top left", true, OakAdPosition::TopLeft, {}, strip, true},
      {"second network, top centre", true, OakAdPosition::TopCenter, {}, strip, true},
      {"second network, top right", true, OakAdPosition::TopRight, {}, strip, true},
      {"second network, centre left", true, OakAdPosition::CenterLeft, {}, strip, true},
      {"second network, centre", true, OakAdPosition::Centered, {}, strip, true},
      {"second network, centre right", true, OakAdPosition::CenterRight, {}, strip, true},
      {"second network, bottom left", true, OakAdPosition::BottomLeft, {}, strip, true},
      {"second network, bottom centre", true, OakAdPosition::BottomCenter, {}, strip, true},
      {"second network, bottom right", true, OakAdPosition::BottomRight, {}, strip, true},
      {"first network, top", false, {}, AcornAdPosition::Top, strip, true},
      {"first network, bottom", false, {}, AcornAdPosition::Bottom, strip, true},
      {"first network, top left", false, {}, AcornAdPosition::TopLeft, strip, true},
      {"first network, top right", false, {}, AcornAdPosition::TopRight, strip, true},
      {"first network, bottom left", false, {}, AcornAdPosition::BottomLeft, strip, true},
      {"first network, bottom right", false, {}, AcornAdPosition::BottomRight, strip, true},
      {"first network, centre", false, {}, AcornAdPosition::Center, strip, true},
      {"first network, full width at the top", false, {}, AcornAdPosition::Top, AcornAdSize::SmartBanner(), true},
      {"first network, full width at the bottom", false, {}, AcornAdPosition::Bottom, AcornAdSize::SmartBanner(), true},
      // The square banner at the corner the built-in settings put it in, and at the others.
      {"first network, square banner top left",
       false,
       {},
       AcornAdPosition::TopLeft,
       AcornAdSize::MediumRectangle(),
       false},
      {"first network, square banner top right",
       false,
       {},
       AcornAdPosition::TopRight,
       AcornAdSize::MediumRectangle(),
       false},
      {"first network, square banner bottom left",
       false,
       {},
       AcornAdPosition::BottomLeft,
       AcornAdSize::MediumRectangle(),
       false},
      {"first network, square banner bottom right",
       false,
       {},
       AcornAdPosition::BottomRight,
       AcornAdSize::MediumRectangle(),
       false},
  };
  MakesRoom(pieces, cases, {"Canvas/ControlBtn/Banner"},
            // NEXT carries its title and gift button; a tutorial strip shows only in the
            // first missions, never with a stage's own buttons.
            {{"Canvas/ControlBtn", "Canvas/ControlBtn/"}, {"Canvas/Tutorial 0", "Missions/"}});
}

// The room made for a banner is worked out again when what it was worked out
// from changes while the banner stays up: the screen turns, a control grows.
TEST_F(BannerRoomTest, TheRoomFollowsATurnedScreenAndAGrownControlUnderAStandingBanner) {
  LoadMission(1);
  render::Screen::SetSize(1280, 720);
  Frames(2);
  sdk::OakSdk::Get().CreateBanner("strip", OakAdPosition::TopLeft);
  Frames(2);
  sdk::OakSdk::Get().ShowBanner("strip");
  ASSERT_TRUE(BannerUp()) << "the banner is drawn";
  auto clear = [&](const char* when) {
    auto* view = sdk::TestBannerView::Current();
    ASSERT_TRUE(view && view->keys().size() == 1) << when;
    const std::optional<Rect> shown = sdk::TestBannerView::ScreenRect(view->keys()[0]);
    ASSERT_TRUE(shown) << when;
    const Rect banner = *shown;
    for (const char* p : {"Canvas/SettingBtn", "Canvas/CharSelectionBtn"}) {
      const Rect r = ScreenRect(p);
      EXPECT_FALSE(Overlap(r, banner)) << when << ": " << p << " at " << Describe(r) << " lies under the banner at "
                                       << Describe(banner);
    }
  };
  clear("landscape");
  render::Screen::SetSize(720, 1280);
  Frames(3);
  clear("turned to portrait");
  auto* settings = E().activeScene().Find("Canvas/SettingBtn")->GetComponent<ui::RectTransform>();
  settings->SetSizeDelta({settings->sizeDelta().x, settings->sizeDelta().y * 2.5f});
  Frames(2);
  clear("SETTINGS grown");
  sdk::OakSdk::Get().DestroyBanner("strip");
}

// The character carousel opens over the play screen while the gameplay banner
// stays up: its title, carousel, arrows and buttons make room for a banner at
// the top or bottom edge as well.
TEST_F(BannerRoomTest, TheCharacterPanelMakesRoomForABannerAtAnEdge) {
  LoadMission(0);
  E().activeScene().Find("Canvas/CharacterSelectionPanel")->SetActive(true);
  Seconds(1);
  const std::string panel = "Canvas/CharacterSelectionPanel/";
  const std::vector<std::string> pieces = {panel + "Title",    panel + "Carousel/Bar", panel + "LeftBtn",
                                           panel + "RightBtn", panel + "SelectBtn",    panel + "CloseBtn"};
  const AcornAdSize strip = AcornAdSize::Banner();
  const std::vector<Case> cases = {
      {"second network, top left", true, OakAdPosition::TopLeft, {}, strip, true},
      {"second network, top centre", true, OakAdPosition::TopCenter, {}, strip, true},
      {"second network, bottom left", true, OakAdPosition::BottomLeft, {}, strip, true},
      {"second network, bottom centre", true, OakAdPosition::BottomCenter, {}, strip, true},
      {"second network, bottom right", true, OakAdPosition::BottomRight, {}, strip, true},
      {"first network, full width at the bottom", false, {}, AcornAdPosition::Bottom, AcornAdSize::SmartBanner(), true},
      {"first network, square banner top left",
       false,
       {},
       AcornAdPosition::TopLeft,
       AcornAdSize::MediumRectangle(),
       true},
  };
  MakesRoom(pieces, cases, {}, {});
}

// The rule on a bare canvas: a column of two controls in the top-left corner,
// one at the top right and one that does not keep clear, under a top-left cover.
TEST_F(BannerRoomTest, ACornerColumnMovesAsOneAndControlsBesideTheCoverStay) {
  render::Screen::SetSize(1280, 720);
  engine::Object* canvas = MakeCanvas();
  auto control = [&](const char* name, engine::Vec2 anchor, engine::Vec2 pos, bool keep = true) {
    engine::Object* o = E().CreateObject(name, canvas);
    auto* rt = o->AddComponent<ui::RectTransform>();
    rt->SetAnchors(anchor, anchor);
    rt->SetAnchoredPosition(pos);
    rt->SetSizeDelta({170, 60});
    if (keep) o->AddComponent<ui::KeepClear>();
    return rt;
  };
  ui::RectTransform* first = control("First", {0, 1}, {100, -50});
  ui::RectTransform* second = control("Second", {0, 1}, {100, -125});
  ui::RectTransform* right = control("Right", {1, 1}, {-100, -50});
  ui::RectTransform* stays = control("NotKeepingClear", {0, 1}, {300, -50}, false);
  Frames(1);
  const Rect a0 = first->screenRect(), b0 = second->screenRect(), r0 = right->screenRect(), s0 = stays->screenRect();

  // A 320 x 50 cover hanging from the top-left corner, in a canvas of its own.
  engine::Object* coverCanvas = MakeCanvas();
  engine::Object* cover = E().CreateObject("Cover", coverCanvas);
  auto* crt = cover->AddComponent<ui::RectTransform>();
  crt->SetAnchors({0, 1}, {0, 1});
  crt->SetPivot({0, 1});
  crt->SetSizeDelta({320, 50});
  cover->AddComponent<ui::ScreenCover>();
  Frames(1);
  EXPECT_FLOAT_EQ(first->screenRect().y, a0.y - 50) << "down by the cover's depth";
  EXPECT_FLOAT_EQ(second->screenRect().y, b0.y - 50) << "the column keeps its spacing";
  EXPECT_FLOAT_EQ(right->screenRect().y, r0.y) << "beside the cover: stays";
  EXPECT_FLOAT_EQ(stays->screenRect().y, s0.y) << "only controls that keep clear move";
  EXPECT_FLOAT_EQ(first->anchoredPosition().y, -50) << "the placement itself is untouched";

  cover->SetActive(false);
  Frames(1);
  EXPECT_FLOAT_EQ(first->screenRect().y, a0.y);
  EXPECT_FLOAT_EQ(second->screenRect().y, b0.y);
}

// The shortest way out for what the lanes leave overlapped (a cover in the
// middle of the screen), and a control with no room anywhere stays.
TEST(KeepClearShift, MiddleCoversAndNoRoom) {
  using ui::KeepClear;
  const engine::Vec2 screen{1280, 720};
  const Rect centre{480, 335, 320, 50};
  struct ShiftCase {
    const char* name;
    Rect control;
    KeepClear::Edge edge;
    std::vector<Rect> covers;
    engine::Vec2 expected;
  } cases[] = {
      {"nothing to clear", {0, 0, 100, 50}, KeepClear::Edge::Middle, {centre}, {0, 0}},
      {"down is shorter", {600, 300, 100, 50}, KeepClear::Edge::Middle, {centre}, {0, 335 - 8 - 350}},
      {"up is shorter", {600, 370, 100, 50}, KeepClear::Edge::Middle, {centre}, {0, 385 + 8 - 370}},
      {"a top control under a middle cover", {600, 340, 100, 30}, KeepClear::Edge::Top, {centre}, {0, 335 - 8 - 370}},
      {"a bottom lane and then a middle cover above it",
       {600, 20, 100, 30},
       KeepClear::Edge::Bottom,
       {{550, 0, 200, 40}, {550, 45, 200, 40}},
       {0, 85 + 8 - 20}},
      {"no room up, down or sideways", {0, 0, 1280, 720}, KeepClear::Edge::Middle, {centre}, {0, 0}},
  };
  for (const ShiftCase& c : cases) {
    SCOPED_TRACE(c.name);
    const engine::Vec2 d = KeepClear::Shift(c.control, c.edge, c.covers, screen, 8);
    EXPECT_FLOAT_EQ(d.x, c.expected.x);
    EXPECT_FLOAT_EQ(d.y, c.expected.y);
  }
}

}  // namespace
