// UI: rectangle placement by anchors, canvas scale, fill amounts, buttons and
// their click lists, scroll-bar drags, the finger marker and UI precedence.
#include <gtest/gtest.h>

#include "platform/engine/ComponentType.h"
#include "platform/engine/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/FingerMarker.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Scrollbar.h"
#include "support/RenderFixture.h"

using engine::Vec2;
using input::Input;
using input::InputEventType;
using ui::Rect;

// Counts calls of its operation, as a game component behind a button would.
class ClickTarget : public engine::Component {
 public:
  // Hit changes only this count, and HitWith only the field below, so a test can tell which
  // operation a click reached.
  int hits = 0;
  int lastArgument = 0;
  void Hit() { ++hits; }
  void HitWith(int n) { lastArgument = n; }
  static void Describe(engine::TypeBuilder<ClickTarget>& t) {
    // The tests name operations by text, in AddCall and in scene data, so these strings must match
    // what they write there.
    t.Operation("Hit", &ClickTarget::Hit).Operation("HitWith", &ClickTarget::HitWith);
  }
};
// Scene data in the last UI test creates this component from the text "ClickTarget".
RG_COMPONENT(ClickTarget)

namespace {

// Layout is float arithmetic, so each side may differ by a thousandth of a pixel.
void ExpectRect(const Rect& r, const Rect& want) {
  EXPECT_NEAR(r.x, want.x, 1e-3f);
  EXPECT_NEAR(r.y, want.y, 1e-3f);
  EXPECT_NEAR(r.width, want.width, 1e-3f);
  EXPECT_NEAR(r.height, want.height, 1e-3f);
}

class UITest : public testing_support::RenderFixture {};

TEST_F(UITest, AnchorsPlaceRectanglesOnTheScreen) {
  // Screen 1280 x 720, canvas scale 1.
  struct Row {
    const char* why;
    Vec2 anchorMin, anchorMax, pivot, pos, size;
    Rect want;
  };
  // The y axis points up from the bottom of the screen. A box's size is its anchor span plus
  // `size`, and its pivot sits at the anchor point plus `pos`. Bottom-right corner: the anchor is
  // (1280, 0), the pivot lands on (1248, 32), and the left edge is 1248 - 240 = 1008. Stretched:
  // 1280 - 20 = 1260 wide, centred on 640, so it starts at 10. Top strip: 720 - 24 = 696 is its
  // upper edge, and 696 - 60 = 636 its lower one.
  const Row rows[] = {
      {"centred box", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {590, 335, 100, 50}},
      {"bottom-right corner with a margin", {1, 0}, {1, 0}, {1, 0}, {-32, 32}, {240, 72}, {1008, 32, 240, 72}},
      {"stretched over the screen, inset 10", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {10, 10, 1260, 700}},
      {"a strip under the top edge (toast 'top')", {0, 1}, {1, 1}, {0.5f, 1}, {0, -24}, {0, 60}, {0, 636, 1280, 60}},
      {"bottom toast: anchors (0.5, 0), position (0.5, 100)",
       {0.5f, 0},
       {0.5f, 0},
       {0.5f, 0.5f},
       {0.5f, 100},
       {400, 80},
       {440.5f, 60, 400, 80}},
  };
  engine::Object* canvas = MakeCanvas();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    // The boxes pile up under one canvas with the same name. That does no harm, since each is
    // checked through its own pointer and siblings do not affect each other's place.
    ui::RectTransform* rt = MakeRect(canvas, "Box", r.anchorMin, r.anchorMax, r.pivot, r.pos, r.size);
    Frames(1);
    ExpectRect(rt->screenRect(), r.want);
  }
}

TEST_F(UITest, ChildrenLayInsideTheirParentAndFollowScaleAndResize) {
  engine::Object* canvas = MakeCanvas();
  ui::RectTransform* panel = MakeRect(canvas, "Panel", {0, 0}, {0, 0}, {0, 0}, {100, 100}, {400, 200});
  // The anchors take the right half of the panel at its full height: x starts at 100 + 0.5 * 400 =
  // 300, and the width is 200.
  ui::RectTransform* half = MakeRect(&panel->object(), "Half", {0.5f, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  Frames(1);
  ExpectRect(half->screenRect(), {300, 100, 200, 200});

  // Local scale applies about the pivot.
  half->object().SetLocalScale({0.5f, 0.5f, 1});
  Frames(1);
  // The pivot is the centre, (400, 200), which stays put while both sides halve to 100, so the
  // corner moves from (300, 100) to (350, 150).
  ExpectRect(half->screenRect(), {350, 150, 100, 100});
  EXPECT_TRUE(half->ContainsScreenPoint({400, 200}));
  // x = 320 lay inside before the scaling (300 to 500) and is outside now (350 to 450), so the hit
  // test must use the scaled rectangle.
  EXPECT_FALSE(half->ContainsScreenPoint({320, 200}));
  // A flat depth scale (the carousel sets z to 0) still hit-tests in x and y.
  half->object().SetLocalScale({0.5f, 0.5f, 0});
  Frames(1);
  // A transform with a zero z scale has no inverse, so a hit test that relied on inverting the
  // whole 3D transform would fail here.
  EXPECT_TRUE(half->ContainsScreenPoint({400, 200}));

  // A reference height makes the layout scale with the screen; a resize re-lays it out.
  canvas->GetComponent<ui::Canvas>()->referenceHeight = 360;
  Frames(1);
  ExpectRect(panel->screenRect(), {200, 200, 800, 400});
  // Only the width changes. The scale comes from the height, so it stays 2, and the panel,
  // anchored at the bottom left, does not move.
  render::Screen::SetSize(640, 720);
  Frames(1);
  ExpectRect(panel->screenRect(), {200, 200, 800, 400});
  ui::RectTransform* right = MakeRect(canvas, "Right", {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {0, 0}, {10, 10});
  Frames(1);
  // Anchor and pivot are both on the right edge, so the box ends exactly at the new screen width
  // whatever the scale makes of its size.
  EXPECT_NEAR(right->screenRect().max().x, 640, 1e-3f);
}

TEST_F(UITest, FillAmountShowsTheLeftPart) {
  engine::Object* canvas = MakeCanvas();
  ui::RectTransform* bar = MakeRect(canvas, "Bar", {0, 0}, {0, 0}, {0, 0}, {40, 20}, {400, 30});
  auto* img = bar->object().AddComponent<ui::Image>();
  img->filled = true;
  struct Row {
    float set;
    float width;
  };
  // The amount is held within 0 to 1: 0.25 shows 0.25 * 400 = 100 pixels, 1.5 shows the full 400
  // and -0.5 shows nothing. The left edge and the height stay the same throughout.
  for (const Row& r : {Row{0.25f, 100}, Row{1, 400}, Row{0, 0}, Row{1.5f, 400}, Row{-0.5f, 0}}) {
    SCOPED_TRACE(r.set);
    img->SetFillAmount(r.set);
    Frames(1);
    ExpectRect(img->filledScreenRect(), {40, 20, r.width, 30});
  }
  img->filled = false;
  // The field is written directly while `filled` is off. The amount must then be ignored, giving
  // 400 pixels and not 40.
  img->fillAmount = 0.1f;
  EXPECT_NEAR(img->filledScreenRect().width, 400, 1e-3f);
}

TEST_F(UITest, UIObjectsMovedInPixelsStayThere) {
  engine::Object* canvas = MakeCanvas();
  // With the anchor at the screen's corner, the pivot at the centre and a scale of 1, the pixel
  // position, the anchored position and the rectangle's centre are all the same numbers.
  ui::RectTransform* marker = MakeRect(canvas, "Marker", {0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0}, {40, 40});
  Frames(1);
  marker->object().SetPosition({300, 200, 0});  // game code puts the finger marker under the finger
  // The layout runs again after the move. It must take over the new position and not put the
  // marker back at its old anchored position of (0, 0).
  Frames(2);
  EXPECT_NEAR(marker->screenRect().center().x, 300, 1e-3f);
  EXPECT_NEAR(marker->screenRect().center().y, 200, 1e-3f);
  EXPECT_NEAR(marker->anchoredPosition().x, 300, 1e-3f);
}

class ButtonTest : public UITest {
 protected:
  void SetUp() override {
    // The base fixture goes first, because MakeCanvas and Create build on what it sets up.
    UITest::SetUp();
    engine::Object* canvas = MakeCanvas();
    // The button covers x from 100 to 300 and y from 100 to 180. The tests press at (150, 130) for
    // a hit and use points well outside for a miss.
    rect = MakeRect(canvas, "Button", {0, 0}, {0, 0}, {0, 0}, {100, 100}, {200, 80});
    button = rect->object().AddComponent<ui::Button>();
    target = Create("Manager")->AddComponent<ClickTarget>();
    // A click has two ways out: the stored call, counted by the target, and the listener, counted
    // here in the fixture. Separate counts show when one works without the other.
    button->AddCall(target, "Hit");
    button->AddListener([this] { ++listened; });
    Frames(1);
  }
  ui::RectTransform* rect = nullptr;
  ui::Button* button = nullptr;
  ClickTarget* target = nullptr;
  int listened = 0;
};

TEST_F(ButtonTest, PressAndReleaseOnTheButtonCallsItsOperation) {
  Tap({150, 130});
  EXPECT_EQ(target->hits, 1);
  EXPECT_EQ(listened, 1);
  EXPECT_TRUE(Input::pointerConsumedByUI());  // world touches leave this one alone
  EXPECT_TRUE(Input::GetMouseButtonUp(0));    // the raw state stays readable

  // The second tap also proves that the consumed flag belongs to the current touch and does not
  // stick from the first one.
  Tap({600, 500});  // elsewhere: a world touch
  EXPECT_EQ(target->hits, 1);
  EXPECT_FALSE(Input::pointerConsumedByUI());
  EXPECT_FALSE(Input::pointerOverUI());
}

TEST_F(ButtonTest, NoClickWhenReleasedOutsideOrNotInteractable) {
  Touch(InputEventType::PointerDown, {150, 130});
  Frames(1);
  // The button is held but not yet released. The UI already claims the pointer at this point,
  // before it is known whether a click will follow.
  EXPECT_TRUE(button->pressed());
  EXPECT_TRUE(Input::pointerConsumedByUI());
  Touch(InputEventType::PointerMove, {500, 500});
  Touch(InputEventType::PointerUp, {500, 500}, 1.0 / 60.0);
  Frames(2);
  EXPECT_FALSE(button->pressed());
  // The press began on the button but ended at (500, 500). Both ends must be on it for a click.
  EXPECT_EQ(target->hits, 0);

  button->interactable = false;
  Tap({150, 130});
  EXPECT_EQ(target->hits, 0);
  // Turned back on before the object is hidden, so that the last check depends on the inactive
  // object alone.
  button->interactable = true;
  rect->object().SetActive(false);  // a hidden panel's button takes no clicks
  Tap({150, 130});
  EXPECT_EQ(target->hits, 0);
}

TEST_F(ButtonTest, ClickEntriesFromSceneDataAndGoneTargets) {
  // A resolver that finds objects by name, as the scene loader does by path.
  struct ByName : engine::RefResolver {
    engine::Engine* e;
    engine::Object* ResolveObject(const nlohmann::json& v, std::string& error) override {
      // A value that is not text resolves to null just as an unknown name does, and both leave an
      // error quoting the value.
      engine::Object* o = v.is_string() ? e->activeScene().Find(v.get<std::string>()) : nullptr;
      if (!o) error = "no object " + v.dump();
      return o;
    }
  } resolver;
  // Must be set before the first Read, since ResolveObject goes through this pointer.
  resolver.e = &E();
  ui::ButtonCall call;
  using Traits = engine::FieldTraits<ui::ButtonCall>;
  // Read returns its error as text, and empty text means success.
  EXPECT_EQ(
      Traits::Read({{"target", "Manager"}, {"component", "ClickTarget"}, {"operation", "HitWith"}, {"argument", 7}},
                   call, resolver),
      "");
  // No component is named here, so the reader has to look for one on the object that offers the
  // operation, and its error says that none does.
  EXPECT_NE(Traits::Read({{"target", "Manager"}, {"operation", "Missing"}}, call, resolver)
                .find("no component with operation"),
            std::string::npos);
  EXPECT_NE(Traits::Read({{"target", "Nobody"}, {"operation", "Hit"}}, call, resolver).find("target"),
            std::string::npos);
  // Read afresh, so that the click does not depend on what the failed reads above left in `call`.
  // The component is left out again, and this time ClickTarget is found by its operation.
  ASSERT_EQ(Traits::Read({{"target", "Manager"}, {"operation", "HitWith"}, {"argument", 7}}, call, resolver), "");
  // This replaces the call added in SetUp, so Hit is no longer reached. The listener is kept apart
  // from this list and still runs.
  button->onClick = {call};
  button->Click();
  EXPECT_EQ(target->lastArgument, 7);

  // The target destroyed: the click logs one line and still reaches the listeners.
  E().Destroy(&target->object());
  Frames(1);
  button->Click();
  EXPECT_EQ(engine::Log::Count("is gone"), 1);
  // One for each of the two clicks: the missing target does not stop the second from reaching the
  // listener.
  EXPECT_EQ(listened, 2);
}

TEST_F(UITest, ScrollbarFollowsTheDraggedHandle) {
  engine::Object* canvas = MakeCanvas();
  ui::RectTransform* rt = MakeRect(canvas, "Bar", {0, 0}, {0, 0}, {0, 0}, {100, 100}, {400, 40});
  auto* bar = rt->object().AddComponent<ui::Scrollbar>();
  bar->size = 0.2f;  // handle 80 px; travel 320 px
  std::vector<float> seen;
  // The values are kept in the order they arrive, so the last one can be compared with where the
  // drag ended.
  bar->onValueChanged = [&](float v) { seen.push_back(v); };
  Frames(1);
  // Grab the handle's centre (x = 140) and drag 160 px right: half the travel.
  Touch(InputEventType::PointerDown, {140, 120});
  Touch(InputEventType::PointerMove, {300, 120}, 1.0 / 60.0);
  Frames(2);
  EXPECT_TRUE(Input::GetMouseButton(0));  // the carousel reads the finger while the bar is dragged
  // 160 of the 320 pixels of travel is 0.5. The handle's left edge is then 100 + 0.5 * 320 = 260.
  EXPECT_NEAR(bar->value, 0.5f, 1e-4f);
  ExpectRect(bar->handleScreenRect(), {260, 100, 80, 40});
  // Past the end clamps to 1; releasing ends the drag.
  Touch(InputEventType::PointerMove, {900, 120});
  Touch(InputEventType::PointerUp, {900, 120}, 1.0 / 60.0);
  Frames(2);
  EXPECT_FLOAT_EQ(bar->value, 1);
  EXPECT_FALSE(bar->dragging());
  ASSERT_FALSE(seen.empty());
  // The callback reports the clamped value, not the one that the finger's position beyond the bar
  // would give.
  EXPECT_FLOAT_EQ(seen.back(), 1);
  // Code sets the value too, clamped.
  bar->SetValue(-3);
  EXPECT_FLOAT_EQ(bar->value, 0);
}

TEST_F(UITest, AHandleObjectFollowsItsBarSetByCodeOnAStillScreen) {
  engine::Object* canvas = MakeCanvas();
  ui::RectTransform* rt = MakeRect(canvas, "Bar", {0, 0}, {0, 0}, {0, 0}, {100, 100}, {400, 40});
  // The handle's own size of 10 by 10 and its position are placeholders: the bar sets both, which
  // is why 100 by 40 is expected below.
  ui::RectTransform* handle = MakeRect(&rt->object(), "Handle", {0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0}, {10, 10});
  auto* bar = rt->object().AddComponent<ui::Scrollbar>();
  bar->handle.Reset(handle);
  bar->size = 0.25f;  // handle 100 px; travel 300 px
  // Several quiet frames let the layout settle, so that the change to `value` is the only thing
  // that can move the handle afterwards.
  Frames(4);
  ExpectRect(handle->screenRect(), {100, 100, 100, 40});
  // Written straight into the fields, with nothing else on screen moving.
  bar->value = 0.5f;
  Frames(1);
  // 100 + 0.5 * 300 = 250. The field was written without SetValue, so the bar must notice the
  // change by itself.
  ExpectRect(handle->screenRect(), {250, 100, 100, 40});
  Frames(2);
  bar->size = 0.5f;  // 200 px; travel 200 px
  Frames(1);
  // The value is still 0.5, but the travel has shrunk to 200, so the left edge is 100 + 0.5 * 200
  // = 200.
  ExpectRect(handle->screenRect(), {200, 100, 200, 40});
}

TEST_F(UITest, FingerMarkerFollowsTheHeldPointer) {
  engine::Object* canvas = MakeCanvas();
  ui::RectTransform* rt = MakeRect(canvas, "Marker", {0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0}, {40, 40});
  auto* marker = rt->object().AddComponent<ui::FingerMarker>();
  Frames(1);
  // No pointer is down yet, so the marker stays hidden even though its object is active.
  EXPECT_FALSE(marker->shown());
  Touch(InputEventType::PointerDown, {200, 300});
  Touch(InputEventType::PointerMove, {420, 310}, 1.0 / 60.0);
  Frames(3);
  EXPECT_TRUE(marker->shown());
  // The marker must stand at the latest pointer position and not where the press began. Its pivot
  // is its centre, so the two can be compared directly.
  EXPECT_NEAR(rt->screenRect().center().x, 420, 1e-3f);
  EXPECT_NEAR(rt->screenRect().center().y, 310, 1e-3f);
  Touch(InputEventType::PointerUp, {420, 310});
  Frames(1);
  EXPECT_FALSE(marker->shown());
}

TEST_F(UITest, MissingFontLogsOnceAndFallsBack) {
  ui::FontRef f = ui::Font::Load("fonts/NoSuchFont.ttf");
  // The second load of the same path must stay silent, or text that asks for its font repeatedly
  // would flood the log.
  ui::Font::Load("fonts/NoSuchFont.ttf");
  EXPECT_EQ(engine::Log::Count("NoSuchFont.ttf"), 1);
  EXPECT_FALSE(f->placeholder());  // the shipped default font stands in
  EXPECT_GT(f->MeasureWidth("Hello", 32), f->MeasureWidth("Hi", 32));
  // Width grows in proportion to the font size, so 64 gives twice the width of 32.
  EXPECT_NEAR(f->MeasureWidth("Hello", 64), 2 * f->MeasureWidth("Hello", 32), 1e-3f);
}

}  // namespace

// Scene data: the window platform's components read from a scene file, with
// references between them, as the game's own scenes will hold them.
#include "platform/engine/SceneData.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Text.h"

namespace {

TEST_F(UITest, ComponentsLoadFromSceneData) {
  // The scrollbar names "Canvas/Bar/Handle", an object that appears later in the text than the bar
  // itself. References can therefore be resolved only once the objects they name exist.
  const char* scene = R"({"name": "T", "objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 1, -10],
     "components": [{"type": "Camera", "orthographic": true, "orthographicSize": 6}]},
    {"name": "Belt", "components": [{"type": "MeshRenderer", "mesh": "Cylinder",
                                      "material": {"name": "BeltMat", "color": [0.2, 0.2, 0.2], "offset": [0.5, 0]}}]},
    {"name": "Manager", "components": [{"type": "ClickTarget"}]},
    {"name": "Canvas", "components": [{"type": "Canvas", "referenceHeight": 720}], "children": [
      {"name": "Play", "components": [
        {"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0], "anchoredPosition": [-10, 10], "sizeDelta": [200, 60]},
        {"type": "Image", "color": [1, 0.5, 0.2]},
        {"type": "Button", "onClick": [{"target": "Manager", "component": "ClickTarget", "operation": "Hit"}]}],
       "children": [{"name": "Label", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        {"type": "Text", "text": "PLAY", "fontSize": 30, "alignment": "MiddleCenter"}]}]},
      {"name": "Bar", "components": [
        {"type": "RectTransform", "sizeDelta": [400, 30]},
        {"type": "Scrollbar", "value": 0.25, "size": 0.5, "handle": "Canvas/Bar/Handle"}],
       "children": [{"name": "Handle", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]}]}]})";
  const engine::SceneLoadResult r = engine::SceneData::LoadSceneText(scene, "t.json", E().activeScene());
  // Stops here on failure, with the first error shown, because the lines below use the loaded
  // objects without checking them for null.
  ASSERT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors.front());
  Frames(1);
  render::Camera* cam = render::Camera::main();
  ASSERT_TRUE(cam);
  EXPECT_TRUE(cam->orthographic);
  EXPECT_FLOAT_EQ(cam->orthographicSize, 6);
  auto* belt = E().activeScene().Find("Belt")->GetComponent<render::MeshRenderer>();
  EXPECT_EQ(belt->mesh, render::PrimitiveType::Cylinder);
  EXPECT_FLOAT_EQ(belt->sharedMaterial()->mainTextureOffset.x, 0.5f);

  auto* bar = E().activeScene().Find("Canvas/Bar")->GetComponent<ui::Scrollbar>();
  ASSERT_TRUE(bar->handle);
  // The handle spans half the bar, a quarter of the way along the free half.
  ExpectRect(bar->handle->screenRect(), {440 + 0.25f * 200, 345, 200, 30});

  auto* target = E().activeScene().Find("Manager")->GetComponent<ClickTarget>();
  // The Play button spans x from 1070 to 1270 and y from 10 to 70. Its label covers the same area,
  // and the tap must still reach the button beneath it.
  Tap({1200, 30});
  EXPECT_EQ(target->hits, 1);

  // A click entry naming an operation the target lacks is an error naming the field.
  std::string bad = R"({"name": "B", "objects": [{"name": "M", "components": [{"type": "ClickTarget"}]},
    {"name": "Btn", "components": [{"type": "Button", "onClick": [{"target": "M", "component": "ClickTarget", "operation": "Nope"}]}]}]})";
  // This loads into the scene that already holds the first set of objects, so the second text
  // brings its own target under another name, "M".
  const engine::SceneLoadResult rb = engine::SceneData::LoadSceneText(bad, "b.json", E().activeScene());
  ASSERT_FALSE(rb.ok());
  EXPECT_NE(rb.errors.front().find("Button.onClick"), std::string::npos) << rb.errors.front();
}

}  // namespace
