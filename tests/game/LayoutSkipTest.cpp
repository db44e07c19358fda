// The layout leaves alone what is given what it was given last time; what it
// leaves must be exactly what a fresh layout would make. Frames of the play
// screen go through the changes a player meets (the win screen, the settings
// panel, a banner shown and hidden, the screen turned) and the ones game code
// makes behind the layout's back (a field written, an object moved); after each
// one the game's own UI system lays the screen out once more, and every
// rectangle on screen is compared, to the bit, with what a layout worked out
// afresh from there makes.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "app/GameCommands.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/SceneQuery.h"
#include "platform/render/Screen.h"
#include "platform/sdk/OakSdk.h"
#include "platform/sdk/TestBannerView.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/UISystem.h"
#include "support/BannerNetworks.h"
#include "support/EngineFixture.h"
#include "support/WindowPlatformFixture.h"

namespace {

using sdk::OakAdPosition;

// The path of an object from its root, for messages and as a key.
std::string PathOf(const engine::Object& o) { return o.parent() ? PathOf(*o.parent()) + "/" + o.name() : o.name(); }

// Every value the layout leaves on a rectangle, written exactly (hexadecimal floats).
std::string Placement(const ui::RectTransform& rt) {
  const ui::Rect s = rt.screenRect(), r = rt.rect();
  const engine::Vec3 p = rt.object().localPosition();
  char out[512];
  std::snprintf(out, sizeof out, "screen %a %a %a %a  rect %a %a %a %a  local %a %a %a  anchored %a %a  clear %a %a",
                double(s.x), double(s.y), double(s.width), double(s.height), double(r.x), double(r.y), double(r.width),
                double(r.height), double(p.x), double(p.y), double(p.z), double(rt.anchoredPosition().x),
                double(rt.anchoredPosition().y), double(rt.clearance().x), double(rt.clearance().y));
  return out;
}

class LayoutSkipTest : public testing_support::WindowPlatformFixture<testing_support::EngineFixture> {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // The window platform, keeping the game's UI system at hand.
    script_ = std::make_unique<input::TouchScript>();
    auto renderer = std::make_unique<render::Renderer>();
    auto ui = std::make_unique<ui::UISystem>(renderer.get());
    ui_ = ui.get();
    E().AdoptSubsystem(std::make_unique<input::InputSystem>(script_.get()));
    E().AdoptSubsystem(std::move(ui));
    E().AdoptSubsystem(std::move(renderer));
    ASSERT_GT(GameCommands::PrepareAssets(), 1);
    ASSERT_TRUE(testing_support::StartBannerNetworksWithFullFill());
    Frames(1);
  }
  void TearDown() override {
    ui::RectTransform::SetLayoutSkipping(true);
    WindowPlatformFixture::TearDown();
  }

  // Every rectangle shown now, by path.
  static std::map<std::string, std::string> Placements() {
    std::map<std::string, std::string> out;
    for (ui::RectTransform* rt : render::detail::ActiveComponents<ui::RectTransform>())
      out[PathOf(rt->object())] += Placement(*rt);
    return out;
  }
  // Lays the screen out with the game's UI system (skipping what it may), then
  // afresh with a UI system of its own, and compares the two.
  void MatchesAFreshLayout(const std::string& when) {
    ui_->BeginFrame();
    const std::map<std::string, std::string> kept = Placements();
    ui::RectTransform::SetLayoutSkipping(false);
    {
      ui::UISystem fresh;
      fresh.BeginFrame();
    }
    ui::RectTransform::SetLayoutSkipping(true);
    const std::map<std::string, std::string> afresh = Placements();
    ASSERT_EQ(kept.size(), afresh.size()) << when;
    int differing = 0;
    for (const auto& [path, placement] : afresh) {
      auto it = kept.find(path);
      ASSERT_NE(it, kept.end()) << when << ": " << path;
      if (it->second == placement) continue;
      ++differing;
      ADD_FAILURE() << when << ": " << path << "\n  kept   " << it->second << "\n  afresh " << placement;
    }
    EXPECT_EQ(differing, 0) << when;
  }
  // Opens the play screen of the fifteenth mission.
  void OpenThePlayScreen() {
    E().prefs().SetInt("TempLevelNo", 14);
    E().LoadSceneAsync("GamePlay Puppet");
    Frames(3);
    ASSERT_EQ(E().activeSceneName(), "GamePlay Puppet");
  }
  engine::Object* Find(const char* path) {
    engine::Object* o = E().activeScene().Find(path);
    EXPECT_NE(o, nullptr) << path;
    return o;
  }
  // Frames until the banner view shows `count` banners (at most a few seconds).
  void UntilBanners(std::size_t count) {
    for (int i = 0; i < 200; ++i) {
      const sdk::TestBannerView* view = sdk::TestBannerView::Current();
      if ((view ? view->keys().size() : 0) == count) break;
      Frames(1);
    }
    const sdk::TestBannerView* view = sdk::TestBannerView::Current();
    EXPECT_EQ(view ? view->keys().size() : 0, count);
  }

  // Frames until whatever moves on its own (a panel popping in) has stopped,
  // and three more; returns the count of canvas layouts before those three.
  std::uint64_t UntilStill() {
    std::uint64_t layouts = ui_->canvasLayouts();
    for (int i = 0; i < 200; ++i) {
      Frames(1);
      if (ui_->canvasLayouts() == layouts) break;
      layouts = ui_->canvasLayouts();
    }
    Frames(3);
    return layouts;
  }

  ui::UISystem* ui_ = nullptr;
};

TEST_F(LayoutSkipTest, EveryFrameOfThePlayScreenEndsWhereAFreshLayoutDoes) {
  ASSERT_NO_FATAL_FAILURE(OpenThePlayScreen());
  render::Screen::SetSize(1280, 720);

  ui::RectTransform* settings = nullptr;
  struct Step {
    const char* name;
    std::function<void()> change;
    int frames;
  };
  const Step steps[] = {
      {"the play screen", [] {}, 2},
      {"nothing changed", [] {}, 3},
      {"a banner shown at the top left",
       [&] {
         sdk::OakSdk::Get().CreateBanner("strip", OakAdPosition::TopLeft);
         Frames(2);
         sdk::OakSdk::Get().ShowBanner("strip");
         UntilBanners(1);
       },
       2},
      {"frames under the standing banner", [] {}, 3},
      // From a still screen, only the controls that moved are laid out again.
      {"two labels of two controls moved by code in one frame",
       [&] {
         UntilStill();
         for (const char* path : {"Canvas/SettingBtn/Label", "Canvas/RestartBtn/Label"}) {
           engine::Object* label = Find(path);
           label->SetLocalPosition(label->localPosition() + engine::Vec3{-5, 7, 0});
         }
       },
       1},
      {"a frame later, a third control moved",
       [&] {
         engine::Object* hint = Find("Canvas/HintBtn");
         hint->SetLocalPosition(hint->localPosition() + engine::Vec3{0, -9, 0});
       },
       1},
      {"the win screen",
       [&] {
         Find("Canvas/LevelComplete")->SetActive(true);
         Find("Canvas/ControlBtn")->SetActive(true);
       },
       2},
      {"the win screen popping in", [] {}, 20},
      {"the screen turned to portrait", [] { render::Screen::SetSize(720, 1280); }, 2},
      {"the settings panel opened", [&] { Find("Canvas/SettingPanel")->SetActive(true); }, 2},
      {"the settings card grown by writing its field",
       [&] {
         auto* card = Find("Canvas/SettingPanel/Card")->GetComponent<ui::RectTransform>();
         card->SetSizeDelta(card->sizeDelta() + engine::Vec2{40, 0});
       },
       1},
      {"a label moved by code in pixels",
       [&] {
         engine::Object* label = Find("Canvas/SettingBtn/Label");
         label->SetLocalPosition(label->localPosition() + engine::Vec3{6, 4, 0});
       },
       1},
      {"an icon's anchors, pivot and place written",
       [&] {
         auto* icon = Find("Canvas/SettingBtn/Icon")->GetComponent<ui::RectTransform>();
         icon->SetAnchors({0, 0}, {0.5f, 1});
         icon->SetPivot({0.25f, 0.75f});
         icon->SetAnchoredPosition(icon->anchoredPosition() + engine::Vec2{3, 0});
       },
       1},
      {"a control grown by writing its field",
       [&] {
         settings = Find("Canvas/SettingBtn")->GetComponent<ui::RectTransform>();
         settings->SetSizeDelta({settings->sizeDelta().x, settings->sizeDelta().y * 2.5f});
       },
       1},
      {"a control moved by code in pixels",
       [&] {
         engine::Object& o = settings->object();
         o.SetLocalPosition(o.localPosition() + engine::Vec3{0, -30, 0});
       },
       1},
      {"a control's anchors and pivot written",
       [&] {
         settings->SetAnchors({0, 0.5f}, {0, 0.5f});
         settings->SetPivot({0, 0.5f});
       },
       1},
      {"a panel scaled by code",
       [&] {
         Find("Canvas/SettingPanel/Card")->SetLocalScale({0.8f, 1.25f, 1});
       },
       1},
      {"the canvas moved by code",
       [&] {
         engine::Object* canvas = Find("Canvas");
         canvas->SetPosition(canvas->position() + engine::Vec3{25, -10, 0});
       },
       1},
      {"the canvas's reference height written",
       [&] { Find("Canvas")->GetComponent<ui::Canvas>()->referenceHeight *= 1.5f; }, 1},
      {"the settings panel closed", [&] { Find("Canvas/SettingPanel")->SetActive(false); }, 2},
      {"the character carousel scrolled",
       [&] {
         Find("Canvas/CharacterSelectionPanel")->SetActive(true);
         Frames(2);
         for (ui::Scrollbar* bar : render::detail::ActiveComponents<ui::Scrollbar>()) bar->value = 0.5f;
       },
       1},
      {"the carousel's handle widened",
       [&] {
         for (ui::Scrollbar* bar : render::detail::ActiveComponents<ui::Scrollbar>()) bar->size = 0.6f;
       },
       1},
      {"a square banner at the bottom right",
       [&] {
         sdk::OakSdk::Get().CreateMRec("square", OakAdPosition::BottomRight);
         Frames(2);
         sdk::OakSdk::Get().ShowMRec("square");
         UntilBanners(2);
       },
       2},
      {"the screen turned back", [] { render::Screen::SetSize(1280, 720); }, 2},
      {"the banners hidden",
       [&] {
         sdk::OakSdk::Get().DestroyBanner("strip");
         sdk::OakSdk::Get().DestroyMRec("square");
         UntilBanners(0);
       },
       2},
      {"a wider screen", [] { render::Screen::SetSize(2520, 1080); }, 1},
  };
  for (const Step& s : steps) {
    s.change();
    Frames(s.frames);
    MatchesAFreshLayout(s.name);
  }
}

// The play screen standing still costs no layout pass; the first write to a
// field, a move or a scale of a control, a screen turned or a canvas's field
// or place changed costs one, and what it leaves is what a fresh layout makes.
TEST_F(LayoutSkipTest, AStillScreenIsNotLaidOutAgainUntilSomethingChanges) {
  ASSERT_NO_FATAL_FAILURE(OpenThePlayScreen());
  render::Screen::SetSize(1280, 720);
  struct Step {
    const char* name;
    std::function<void()> change;
  };
  const Step steps[] = {
      {"a control's size written",
       [&] {
         auto* rt = Find("Canvas/SettingBtn")->GetComponent<ui::RectTransform>();
         rt->SetSizeDelta(rt->sizeDelta() + engine::Vec2{0, 12});
       }},
      {"a label moved by code",
       [&] {
         engine::Object* label = Find("Canvas/SettingBtn/Label");
         label->SetLocalPosition(label->localPosition() + engine::Vec3{3, 0, 0});
       }},
      {"a control scaled by code",
       [&] {
         Find("Canvas/SettingBtn")->SetLocalScale({1.2f, 0.9f, 1});
       }},
      {"the screen turned", [] { render::Screen::SetSize(720, 1280); }},
      {"the canvas's reference height written",
       [&] { Find("Canvas")->GetComponent<ui::Canvas>()->referenceHeight *= 1.25f; }},
      {"the canvas moved by code",
       [&] {
         engine::Object* canvas = Find("Canvas");
         canvas->SetPosition(canvas->position() + engine::Vec3{0, 40, 0});
       }},
      {"a banner shown at the top right",
       [&] {
         sdk::OakSdk::Get().CreateBanner("strip", OakAdPosition::TopRight);
         Frames(2);
         sdk::OakSdk::Get().ShowBanner("strip");
         UntilBanners(1);
       }},
      // The covers change with no change of the hierarchy: the controls that
      // keep clear of them, on another canvas, move.
      {"the banner moved down by code",
       [&] {
         const sdk::TestBannerView* view = sdk::TestBannerView::Current();
         ASSERT_TRUE(view && !view->object().children().empty());
         engine::Object* banner = view->object().children().front();
         banner->SetLocalPosition(banner->localPosition() + engine::Vec3{0, -60, 0});
       }},
  };
  for (const Step& s : steps) {
    const std::uint64_t passes = UntilStill();
    EXPECT_EQ(ui_->canvasLayouts(), passes) << "standing still before " << s.name;
    s.change();
    Frames(1);
    EXPECT_GT(ui_->canvasLayouts(), passes) << s.name;
    MatchesAFreshLayout(s.name);
  }
}

// A finger held and moved on the play screen moves its marker every frame:
// the marker's canvas is laid out each frame, the other canvases on screen are
// left alone, and every rectangle still ends where a fresh layout puts it.
TEST_F(LayoutSkipTest, AHeldFingerLaysOutOnlyTheCanvasOfItsMarker) {
  ASSERT_NO_FATAL_FAILURE(OpenThePlayScreen());
  render::Screen::SetSize(1280, 720);
  int canvases = 0;
  for (ui::Canvas* c : render::detail::ActiveComponents<ui::Canvas>())
    if (!c->object().parent() || !c->object().parent()->GetComponentInParent<ui::Canvas>()) ++canvases;
  ASSERT_GE(canvases, 2);
  // The marker is shown on request (a recording, a demonstration).
  Find("Canvas/FingerMarker")->SetActive(true);
  UntilStill();
  // On the stage, clear of the controls.
  Touch(input::InputEventType::PointerDown, {640, 300});
  Frames(2);
  const std::uint64_t before = ui_->canvasLayouts(), groupsBefore = ui_->groupLayouts();
  constexpr int kFrames = 6;
  for (int i = 1; i <= kFrames; ++i) {
    Touch(input::InputEventType::PointerMove, {640.0f + 15.0f * float(i), 300.0f - 5.0f * float(i)});
    Frames(1);
  }
  const std::uint64_t layouts = ui_->canvasLayouts() - before;
  EXPECT_EQ(layouts, std::uint64_t(kFrames))
      << "the marker's canvas once a frame, the " << canvases - 1 << " other canvases left alone";
  // In its canvas, only the marker: the buttons and panels beside it stand still.
  EXPECT_EQ(ui_->groupLayouts() - groupsBefore, std::uint64_t(kFrames)) << "the marker alone, once a frame";
  MatchesAFreshLayout("a finger held and moved");
  Touch(input::InputEventType::PointerUp, {800, 250});
  Frames(2);
  MatchesAFreshLayout("the finger lifted");
}

}  // namespace
