// The game's screens as their scene data lays them out, on landscape, 4:3,
// 21:9 and portrait phone screens. Gameplay: the pieces shown together during
// play (top buttons, level badge, hint, win banner and NEXT) never overlap and
// stay on the screen, labels fit their boxes, a settings or selection card is
// not covered by anything drawn after it, and the texts' rounded font is
// shipped. Splash: the title stays on its pill and the bar on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "app/GameCommands.h"
#include "platform/engine/SceneData.h"
#include "platform/input/Input.h"
#include "platform/physics/Layers.h"
#include "platform/render/SceneQuery.h"
#include "platform/ui/Button.h"
#include "platform/ui/FingerMarker.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "support/RenderFixture.h"

using ui::Rect;

namespace {

// A screen size in pixels, as handed to Screen::SetSize.
struct Shape {
  int width, height;
};
// The order matters: some tests pick entries by index, 0 as a landscape screen and 3 and 4 as the
// portrait ones. Add new shapes at the end, or adjust those picks.
const Shape kShapes[] = {{1280, 720}, {1024, 768}, {2520, 1080}, {720, 1280}, {1080, 2340}};

bool Overlap(const Rect& a, const Rect& b) {
  // Touching edges are allowed; half a pixel absorbs rounding.
  constexpr float kSlack = 0.5f;
  // Two rectangles overlap only when they cross on both axes by more than the slack. With a
  // spanning x 0 to 100 and b starting at 99.6, 100 > 100.1 fails and they count as apart; with b
  // starting at 99, 100 > 99.5 holds and the vertical test decides.
  return a.x + a.width > b.x + kSlack && b.x + b.width > a.x + kSlack && a.y + a.height > b.y + kSlack &&
         b.y + b.height > a.y + kSlack;
}

// Compares with the screen size set at the moment of the call, so the rectangle must come from a
// layout made after the last SetSize. An edge may stick out by half a pixel.
bool OnScreen(const Rect& r) {
  return r.x >= -0.5f && r.y >= -0.5f && r.x + r.width <= float(render::Screen::width()) + 0.5f &&
         r.y + r.height <= float(render::Screen::height()) + 0.5f;
}

// Coordinates are cut to whole pixels for messages, so a miss of less than a pixel may not show in
// the printed numbers: 1280.7 prints as 1280.
std::string Describe(const Rect& r) {
  return "(" + std::to_string(int(r.x)) + ", " + std::to_string(int(r.y)) + ", " + std::to_string(int(r.width)) +
         " x " + std::to_string(int(r.height)) + ")";
}

// Each edge may stick out by half a pixel, and a rectangle counts as inside itself.
bool Inside(const Rect& inner, const Rect& outer) {
  return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f &&
         inner.x + inner.width <= outer.x + outer.width + 0.5f &&
         inner.y + inner.height <= outer.y + outer.height + 0.5f;
}

// An object counts as under itself. A null object or a null ancestor gives false, because the walk
// stops at the root's null parent before comparing it.
bool IsUnder(const engine::Object* o, const engine::Object* ancestor) {
  for (; o; o = o->parent())
    if (o == ancestor) return true;
  return false;
}

class GameplayScreenTest : public testing_support::RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    // A fatal failure during SetUp keeps the test body from running, so no test goes on to load
    // scenes without its assets.
    ASSERT_GT(GameCommands::PrepareAssets(), 1);
  }

  void LoadMission(int mission) {
    // Missions count from 0. The number is stored before the load starts so that it is already in
    // place when the scene comes up; the frames after it let the asynchronous load finish.
    E().prefs().SetInt("TempLevelNo", mission);
    E().LoadSceneAsync("GamePlay Puppet");
    Frames(3);
    ASSERT_EQ(E().activeSceneName(), "GamePlay Puppet");
  }
  // A missing path fails the test but does not stop it, so the caller gets null and has to check
  // before using the object where a null would matter.
  engine::Object* Find(const std::string& path) {
    engine::Object* o = E().activeScene().Find(path);
    EXPECT_NE(o, nullptr) << path;
    return o;
  }
  // Gives the place from the latest layout, in screen pixels, so let frames run after a change
  // before reading it. A missing object gives an empty rectangle, which could pass the geometry
  // checks; the failure recorded by Find is what reports it. The path must name an object with a
  // RectTransform.
  Rect ScreenRect(const std::string& path) {
    engine::Object* o = Find(path);
    return o ? o->GetComponent<ui::RectTransform>()->screenRect() : Rect{};
  }
  void Show(const std::string& path, bool shown = true) {
    if (engine::Object* o = Find(path)) o->SetActive(shown);
  }
  // Lets the screen settle at a size (layout, pop-ins over).
  void Settle(const Shape& s) {
    // The size goes first, so that the frames run during the following second lay out for the new
    // shape.
    render::Screen::SetSize(s.width, s.height);
    Seconds(1);
  }

  // Every visible UI object in drawing order (canvases by sorting order, then
  // parents before children), as the UI draws them.
  std::vector<engine::Object*> DrawOrder() {
    std::vector<ui::Canvas*> canvases;
    for (ui::Canvas* c : render::detail::ActiveComponents<ui::Canvas>())
      if (c->enabled() && c->object().activeInHierarchy()) canvases.push_back(c);
    // The stable sort keeps canvases of equal sorting order in the order they were listed, so the
    // result does not shift between calls.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](auto* a, auto* b) { return a->sortingOrder < b->sortingOrder; });
    std::vector<engine::Object*> out;
    for (ui::Canvas* c : canvases) Walk(c->object(), out);
    return out;
  }
  // Adds the object before its children, so of two entries the later one is drawn on top. An
  // inactive object is left out with everything below it.
  static void Walk(engine::Object& o, std::vector<engine::Object*>& out) {
    if (!o.activeSelf()) return;
    out.push_back(&o);
    for (engine::Object* c : o.children()) Walk(*c, out);
  }
  // Tells whether an object can cover something: an enabled image that is not fully transparent,
  // or an enabled text that is not empty. The RectTransform is required because the caller reads
  // the rectangle of whatever passes.
  static bool Drawn(engine::Object* o) {
    auto* img = o->GetComponent<ui::Image>();
    auto* text = o->GetComponent<ui::Text>();
    return o->GetComponent<ui::RectTransform>() &&
           ((img && img->enabled() && img->color.a > 0) || (text && text->enabled() && !text->text.empty()));
  }
};

TEST_F(GameplayScreenTest, PlayScreenPiecesKeepApartAndOnScreen) {
  // Mission 14 carries its own slow-motion buttons on the stage; they share the screen too.
  LoadMission(14);
  // Canvas/ControlBtn must stand before its own children here, because the exemption in the pair
  // loop looks for the parent only as the earlier of the two.
  const std::vector<std::string> always = {
      "Canvas/LevelNoTxt",       "Canvas/GoalTxt",           "Canvas/SettingBtn",
      "Canvas/CharSelectionBtn", "Canvas/HintBtn",           "Canvas/RestartBtn",
      "Canvas/ControlBtn",       "Canvas/ControlBtn/Banner", "Canvas/ControlBtn/GiftBtn"};
  const std::vector<std::string> stage = {"Missions/Mission 14/SlowmoControls/SlowmoOnBtn",
                                          "Missions/Mission 14/SlowmoControls/SlowmoOffBtn"};
  const std::vector<std::string> hints = {"Canvas/Tutorial 0", "Canvas/Tutorial 1", "Canvas/Tutorial 3"};
  Show("Canvas/ControlBtn");
  for (const Shape& s : kShapes) {
    for (const std::string& hint : hints) {
      SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height) + " with " + hint);
      // Exactly one hint is on at a time; the hints are alternatives and are not checked against
      // each other.
      for (const std::string& h : hints) Show(h, h == hint);
      Settle(s);
      std::vector<std::string> pieces = always;
      pieces.push_back(hint);
      for (const std::string& p : pieces)
        EXPECT_TRUE(OnScreen(ScreenRect(p))) << p << " at " << Describe(ScreenRect(p));
      // Hints are shown only in the first missions, never with the stage's own buttons.
      for (std::size_t i = 0; i < pieces.size(); ++i)
        for (std::size_t j = i + 1; j < pieces.size(); ++j) {
          // The banner and the gift button lie on ControlBtn by design, so those two pairs are
          // skipped. Of the 45 pairs that ten pieces make, 43 are compared, among them the banner
          // with the gift button.
          if (pieces[i] == "Canvas/ControlBtn" && pieces[j].starts_with("Canvas/ControlBtn/")) continue;
          EXPECT_FALSE(Overlap(ScreenRect(pieces[i]), ScreenRect(pieces[j])))
              << pieces[i] << " " << Describe(ScreenRect(pieces[i])) << " overlaps " << pieces[j] << " "
              << Describe(ScreenRect(pieces[j]));
        }
      // The stage's buttons are compared with the permanent pieces alone, so one pass per screen
      // shape is enough.
      if (hint != hints.front()) continue;
      for (const std::string& st : stage)
        for (const std::string& p : always)
          EXPECT_FALSE(Overlap(ScreenRect(st), ScreenRect(p)))
              << st << " " << Describe(ScreenRect(st)) << " overlaps " << p << " " << Describe(ScreenRect(p));
    }
  }
}

TEST_F(GameplayScreenTest, LabelsFitTheirBoxesAndUseTheShippedRoundedFont) {
  LoadMission(0);
  // Only active components are listed further down, so every panel is switched on at once. They
  // cover each other, which does not matter to a check of each label against its own box.
  for (const char* p :
       {"Canvas/ControlBtn", "Canvas/Tutorial 0", "Canvas/Tutorial 1", "Canvas/Tutorial 3", "Canvas/SettingPanel",
        "Canvas/CharacterSelectionPanel", "Canvas/HintPanel", "Canvas/LevelComplete", "Canvas/Loading"})
    Show(p);
  Settle({720, 1280});
  // Cleared after loading and settling, so the count at the end covers only what is logged while
  // the loop loads fonts.
  engine::Log::ClearLines();
  int texts = 0;
  for (ui::Text* t : render::detail::ActiveComponents<ui::Text>()) {
    // Keeps to the labels of the main canvas; texts elsewhere, such as on the stage, are not
    // measured here.
    if (!IsUnder(&t->object(), Find("Canvas")) || t->text.empty()) continue;
    ++texts;
    SCOPED_TRACE(t->object().name() + " \"" + t->text + "\"");
    EXPECT_FALSE(t->font.empty()) << "every label names the rounded font";
    ui::FontRef font = ui::Font::Load(t->font);
    EXPECT_NE(font, ui::Font::Default()) << t->font << " is missing, so the default font stands in";
    // Widths in the label's own units: its rectangle's size before the canvas scale.
    const Rect box = t->object().GetComponent<ui::RectTransform>()->rect();
    EXPECT_LE(font->MeasureWidth(t->text, t->fontSize), box.width);
    // The font size may exceed the box height by 5 percent: a box 40 high takes a size up to 42.
    EXPECT_LE(t->fontSize, box.height * 1.05f);
  }
  // Guards against an empty pass: if the panels stayed hidden or the canvas were renamed, the loop
  // would check nothing and still succeed.
  EXPECT_GE(texts, 12);
  EXPECT_EQ(engine::Log::Count("could not be read"), 0);
}

// The slow-motion switches that some stages carry: the game's rounded button
// skin with an icon, and labels in the rounded font that fit on portrait screens.
TEST_F(GameplayScreenTest, TheStagesSlowMotionButtonsWearTheSkinAndFitTheirLabels) {
  for (int mission : {14, 24, 32}) {
    const std::string controls = "Missions/Mission " + std::to_string(mission) + "/SlowmoControls";
    LoadMission(mission);
    // The two portrait shapes come first, then the 1280x720 landscape one; the scene is loaded
    // once per mission and only resized between them.
    for (const Shape& s : {kShapes[3], kShapes[4], kShapes[0]}) {
      SCOPED_TRACE(controls + " at " + std::to_string(s.width) + "x" + std::to_string(s.height));
      Settle(s);
      for (const char* name : {"SlowmoOnBtn", "SlowmoOffBtn"}) {
        engine::Object* button = Find(controls + "/" + name);
        ASSERT_NE(button, nullptr);
        const Rect box = ScreenRect(controls + "/" + name);
        EXPECT_TRUE(OnScreen(box)) << name << " at " << Describe(box);
        EXPECT_GT(button->GetComponent<ui::Image>()->cornerRadius, 0) << name << " is a plain rectangle";
        engine::Object* icon = Find(controls + "/" + name + "/Icon");
        ASSERT_NE(icon, nullptr);
        EXPECT_NE(icon->GetComponent<ui::Image>()->sprite, nullptr) << "the icon's picture loads";
        ui::Text* label = Find(controls + "/" + name + "/Label")->GetComponent<ui::Text>();
        ASSERT_NE(label, nullptr);
        ui::FontRef font = ui::Font::Load(label->font);
        EXPECT_NE(font, ui::Font::Default()) << "the label uses the rounded font";
        // The text is measured in the label's own units, so it is held against rect(). The icon
        // checks below compare different objects and therefore use screenRect().
        const Rect labelBox = label->object().GetComponent<ui::RectTransform>()->rect();
        EXPECT_LE(font->MeasureWidth(label->text, label->fontSize), labelBox.width) << label->text;
        EXPECT_TRUE(Inside(icon->GetComponent<ui::RectTransform>()->screenRect(), box)) << "the icon sits on " << name;
        EXPECT_FALSE(Overlap(icon->GetComponent<ui::RectTransform>()->screenRect(),
                             label->object().GetComponent<ui::RectTransform>()->screenRect()))
            << "the icon keeps clear of the label on " << name;
      }
    }
  }
}

TEST_F(GameplayScreenTest, NothingIsDrawnOverTheButtonsOfAnOpenCard) {
  LoadMission(0);
  Show("Canvas/Tutorial 0");
  Show("Canvas/ControlBtn");
  struct Row {
    const char* panel;
    const char* card;  // must stay on the screen
    int buttons;       // the panel's buttons that must stay uncovered
    const char* skip;  // buttons under this path are left out (carousel entries, whose portraits lie on them)
  };
  const Row rows[] = {
      {"Canvas/SettingPanel", "Canvas/SettingPanel/Card", 1, nullptr},
      {"Canvas/HintPanel", "Canvas/HintPanel/Card", 2, nullptr},
      // Arrows, SELECT and PLAY.
      {"Canvas/CharacterSelectionPanel", "Canvas/CharacterSelectionPanel/Carousel", 4,
       "Canvas/CharacterSelectionPanel/Carousel/Strip"},
      // CLAIM and No, thanks.
      {"Canvas/LevelComplete", "Canvas/LevelComplete/Title", 2, nullptr},
  };
  for (const Row& row : rows) {
    // Comparing addresses opens this row's panel and closes the others, so a card left open by the
    // previous row cannot cover this one.
    for (const Row& other : rows) Show(other.panel, &other == &row);
    for (const Shape& s : kShapes) {
      SCOPED_TRACE(std::string(row.panel) + " at " + std::to_string(s.width) + "x" + std::to_string(s.height));
      Settle(s);
      const Rect card = ScreenRect(row.card);
      EXPECT_TRUE(OnScreen(card)) << Describe(card);
      // Collected again for each shape, once the panel is open and settled, since hidden objects
      // are not in the list.
      const std::vector<engine::Object*> order = DrawOrder();
      int buttons = 0;
      for (std::size_t i = 0; i < order.size(); ++i) {
        // Picks the buttons that belong to the open panel; the hint, ControlBtn and other pieces
        // stay in the list as things that might cover them.
        if (!order[i]->GetComponent<ui::Button>() || !IsUnder(order[i], Find(row.panel))) continue;
        if (row.skip && IsUnder(order[i], Find(row.skip))) continue;
        ++buttons;
        const Rect b = order[i]->GetComponent<ui::RectTransform>()->screenRect();
        EXPECT_TRUE(OnScreen(b)) << order[i]->name() << " at " << Describe(b);
        // Starts after the button because only later entries are drawn over it.
        for (std::size_t j = i + 1; j < order.size(); ++j) {
          // Leaves out what cannot hide the button or is meant to lie on it: undrawn objects, the
          // button's own icon and label, and the finger marker.
          if (!Drawn(order[j]) || IsUnder(order[j], order[i]) || order[j]->GetComponent<ui::FingerMarker>()) continue;
          EXPECT_FALSE(Overlap(b, order[j]->GetComponent<ui::RectTransform>()->screenRect()))
              << order[j]->name() << " is drawn over " << order[i]->name();
        }
      }
      // Without the exact count, a button that was renamed, removed or hidden would drop out of
      // the loop unnoticed. A button added to a panel needs its row's number raised.
      EXPECT_EQ(buttons, row.buttons);
    }
  }
}

TEST_F(GameplayScreenTest, TheCloseButtonTakesATapWhileAHintIsShown) {
  LoadMission(0);
  ASSERT_TRUE(Find("Canvas/Tutorial 0")->activeSelf()) << "the first mission shows its hint";
  // The scene is not reloaded between the shapes, so the second pass relies on the first leaving
  // the panel closed and the hint shown.
  for (const Shape& s : {kShapes[0], kShapes[4]}) {
    SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
    Settle(s);
    Tap(ScreenRect("Canvas/SettingBtn").center());
    ASSERT_TRUE(Find("Canvas/SettingPanel")->activeSelf());
    // Gives the newly opened panel a frame before the place of its close button is read.
    Frames(1);
    Tap(ScreenRect("Canvas/SettingPanel/Card/CloseBtn").center());
    EXPECT_FALSE(Find("Canvas/SettingPanel")->activeSelf());
    EXPECT_TRUE(Find("Canvas/Tutorial 0")->activeSelf()) << "a tap on the UI is not a drag";
  }
}

// Only the splash screen's canvas, built from its scene file: the rest of that
// scene starts the ads and settings services.
TEST_F(GameplayScreenTest, TheSplashTitleStaysOnItsPillAndTheBarOnScreen) {
  std::ifstream in(engine::SceneData::AssetsRoot() + "/scenes/Splash.json");
  ASSERT_TRUE(in);
  const nlohmann::json file = nlohmann::json::parse(in);
  nlohmann::json canvas;
  // Looks only at the file's top-level objects. If none is named Canvas, the value stays null and
  // the is_object check stops the test.
  for (const auto& o : file["objects"])
    if (o["name"] == "Canvas") canvas = o;
  ASSERT_TRUE(canvas.is_object());
  // Keeps the form of a scene file, a name and a list of objects, with the canvas as the only
  // entry.
  const nlohmann::json scene = {{"name", "Splash canvas"}, {"objects", {canvas}}};
  ASSERT_TRUE(engine::SceneData::LoadSceneText(scene.dump(), "Splash.json", E().activeScene()).ok());
  for (const Shape& s : kShapes) {
    SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
    render::Screen::SetSize(s.width, s.height);
    // One frame is enough to lay out the canvas at the new size; this test does not wait the full
    // second that Settle does.
    Frames(1);
    const Rect pill = ScreenRect("Canvas/Glow"), barBack = ScreenRect("Canvas/BarBack"),
               label = ScreenRect("Canvas/Loading");
    EXPECT_TRUE(OnScreen(pill)) << Describe(pill);
    for (const char* p : {"Canvas/Glow/Stars", "Canvas/Glow/Title"})
      EXPECT_TRUE(Inside(ScreenRect(p), pill))
          << p << " " << Describe(ScreenRect(p)) << " is off the pill " << Describe(pill);
    EXPECT_TRUE(Inside(ScreenRect("Canvas/Bar"), barBack));
    for (const Rect& r : {barBack, label}) {
      EXPECT_TRUE(OnScreen(r)) << Describe(r);
      EXPECT_FALSE(Overlap(r, pill)) << Describe(r) << " overlaps the title pill";
    }
    auto* title = Find("Canvas/Glow/Title")->GetComponent<ui::Text>();
    // Text width and box width are both in the title's own units, so the comparison does not
    // depend on the canvas scale.
    EXPECT_LE(ui::Font::Load(title->font)->MeasureWidth(title->text, title->fontSize),
              title->object().GetComponent<ui::RectTransform>()->rect().width);
  }
}

}  // namespace
