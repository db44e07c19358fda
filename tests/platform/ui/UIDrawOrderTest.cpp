// The UI system keeps its canvases' draw order between frames: every change to
// the hierarchy (objects shown, hidden, moved, created or destroyed, components
// added, removed or disabled) shows in the next draw and the next pointer test,
// while frames without such a change reuse what was gathered.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/render/RenderBackend.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "support/RenderFixture.h"

using engine::Color;
using engine::Vec2;
using input::InputEventType;

namespace {

// Keeps, per draw, the colour and the lowest corner of its triangles.
class ColourBackend : public render::RenderBackend {
 public:
  struct Batch {
    Color color;
    Vec2 min;
  };
  std::vector<Batch> batches;

  void BeginFrame(int, int, Color, Color) override {}
  void SetView(const render::DrawView&) override {}
  void Draw(const render::DrawItem& item) override {
    Batch b{item.vertices->front().color, {1e9f, 1e9f}};
    for (const render::Vertex& v : *item.vertices) {
      b.min.x = std::min(b.min.x, v.position.x);
      b.min.y = std::min(b.min.y, v.position.y);
    }
    batches.push_back(b);
  }
  void EndFrame() override {}
  bool ReadPixels(int&, int&, std::vector<std::uint8_t>&) override { return false; }
};

class UIDrawOrderTest : public testing_support::RenderFixture {
 protected:
  // A 100 x 100 box at (x, y) of its parent's rectangle, filled with a colour
  // whose red channel names it.
  ui::Image* Box(engine::Object* parent, const char* name, float x, float y, float id) {
    ui::RectTransform* rt = MakeRect(parent, name, {0, 0}, {0, 0}, {0, 0}, {x, y}, {100, 100});
    auto* img = rt->object().AddComponent<ui::Image>();
    img->color = {id / 10, 0, 0, 1};
    return img;
  }
  // The boxes drawn by `ui`, by the names given to their colours.
  std::vector<int> Drawn(ui::UISystem& ui, std::vector<ColourBackend::Batch>* batches = nullptr) {
    ColourBackend rec;
    ui.DrawOverlay(rec);
    std::vector<int> ids;
    for (const auto& b : rec.batches) ids.push_back(int(b.color.r * 10 + 0.5f));
    if (batches) *batches = rec.batches;
    return ids;
  }
};

TEST_F(UIDrawOrderTest, EveryHierarchyChangeShowsInTheNextDraw) {
  engine::Object* canvasA = MakeCanvas();
  engine::Object* canvasB = MakeCanvas();
  canvasB->GetComponent<ui::Canvas>()->sortingOrder = 1;
  ui::Image* p = Box(canvasA, "P", 0, 0, 1);
  ui::Image* q = Box(&p->object(), "Q", 10, 10, 2);
  ui::Image* r = Box(canvasA, "R", 500, 300, 3);
  Box(canvasB, "S", 0, 0, 4);
  Frames(1);

  // One UI system drawn again and again keeps its gathered order across the steps.
  ui::UISystem ui;
  EXPECT_EQ(Drawn(ui), (std::vector<int>{1, 2, 3, 4}));
  const std::uint64_t builds = ui.orderBuilds();
  EXPECT_EQ(Drawn(ui), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(ui.orderBuilds(), builds) << "an unchanged hierarchy is not walked again";

  struct Step {
    const char* why;
    std::function<void()> change;
    std::vector<int> want;
  };
  ui::Image* t = nullptr;
  const Step steps[] = {
      {"a child hidden", [&] { q->object().SetActive(false); }, {1, 3, 4}},
      {"shown again under another parent",
       [&] {
         q->object().SetActive(true);
         q->object().SetParent(&r->object(), false);
       },
       {1, 3, 2, 4}},
      {"an object created under a drawn one", [&] { t = Box(&p->object(), "T", 20, 20, 5); }, {1, 5, 3, 2, 4}},
      {"the second canvas sorted first",
       [&] { canvasB->GetComponent<ui::Canvas>()->sortingOrder = -1; },
       {4, 1, 5, 3, 2}},
      {"an image disabled", [&] { t->SetEnabled(false); }, {4, 1, 3, 2}},
      {"an image removed (freed at the end of the frame)",
       [&] {
         p->object().RemoveComponent(p);
         Frames(1);
       },
       {4, 3, 2}},
      {"an image added to an object already drawn", [&] { p = p->object().AddComponent<ui::Image>(); }, {4, 10, 3, 2}},
      {"a subtree destroyed",
       [&] {
         E().Destroy(&r->object());
         Frames(1);
       },
       {4, 10}},
      {"a canvas disabled", [&] { canvasA->GetComponent<ui::Canvas>()->SetEnabled(false); }, {4}},
      {"a canvas moved inside another one, which draws it",
       [&] {
         canvasA->GetComponent<ui::Canvas>()->SetEnabled(true);
         canvasA->SetParent(canvasB, false);
       },
       {4, 10}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.why);
    s.change();
    EXPECT_EQ(Drawn(ui), s.want);
  }
}

TEST_F(UIDrawOrderTest, AMovedChildIsLaidOutInItsNewParent) {
  engine::Object* canvas = MakeCanvas();
  ui::Image* p = Box(canvas, "P", 0, 0, 1);
  ui::Image* r = Box(canvas, "R", 500, 300, 3);
  ui::Image* q = Box(&p->object(), "Q", 10, 10, 2);
  ui::UISystem ui;
  std::vector<ColourBackend::Batch> batches;
  ASSERT_EQ(Drawn(ui, &batches), (std::vector<int>{1, 2, 3}));
  EXPECT_NEAR(batches[1].min.x, 10, 1e-3f);
  EXPECT_NEAR(batches[1].min.y, 10, 1e-3f);

  q->object().SetParent(&r->object(), false);
  ASSERT_EQ(Drawn(ui, &batches), (std::vector<int>{1, 3, 2}));
  EXPECT_NEAR(batches[2].min.x, 510, 1e-3f);
  EXPECT_NEAR(batches[2].min.y, 310, 1e-3f);

  // A field set directly (no setter) moves it on the next draw too.
  q->object().GetComponent<ui::RectTransform>()->SetAnchoredPosition({40, 0});
  ASSERT_EQ(Drawn(ui, &batches), (std::vector<int>{1, 3, 2}));
  EXPECT_NEAR(batches[2].min.x, 540, 1e-3f);
}

TEST_F(UIDrawOrderTest, ThePointerGoesToWhatIsDrawnLastNow) {
  // Two overlapping buttons on two canvases: the one drawn last takes the tap.
  int hitsA = 0, hitsB = 0;
  engine::Object* canvasA = MakeCanvas();
  engine::Object* canvasB = MakeCanvas();
  ui::Image* a = Box(canvasA, "A", 100, 100, 1);
  ui::Image* b = Box(canvasB, "B", 100, 100, 2);
  a->raycastTarget = b->raycastTarget = true;
  a->object().AddComponent<ui::Button>()->AddListener([&] { ++hitsA; });
  auto* buttonB = b->object().AddComponent<ui::Button>();
  buttonB->AddListener([&] { ++hitsB; });
  Frames(1);
  Tap({150, 150});
  EXPECT_EQ(hitsB, 1);

  canvasA->GetComponent<ui::Canvas>()->sortingOrder = 1;
  Tap({150, 150});
  EXPECT_EQ(hitsA, 1);

  // B's button goes and B's own canvas comes first again: the image alone
  // still catches the tap, so neither button is clicked.
  canvasA->GetComponent<ui::Canvas>()->sortingOrder = 0;
  canvasB->GetComponent<ui::Canvas>()->sortingOrder = 1;
  b->object().RemoveComponent(buttonB);
  Frames(1);
  Tap({150, 150});
  EXPECT_EQ(hitsA, 1);
  EXPECT_EQ(hitsB, 1);
  EXPECT_TRUE(input::Input::pointerConsumedByUI());

  // A button added to an object that was already under the pointer takes it.
  int hitsNew = 0;
  b->object().AddComponent<ui::Button>()->AddListener([&] { ++hitsNew; });
  Tap({150, 150});
  EXPECT_EQ(hitsNew, 1);

  // The button's rectangle grown by its size alone (its pivot stays put), then
  // the button moved: taps follow both. A's button under it takes what B left.
  auto* rect = b->object().GetComponent<ui::RectTransform>();
  rect->SetSizeDelta({300, 100});
  Tap({350, 150});
  EXPECT_EQ(hitsNew, 2);
  rect->SetAnchoredPosition({600, 100});
  Tap({150, 150});
  EXPECT_EQ(hitsNew, 2);
  EXPECT_EQ(hitsA, 2);
  Tap({650, 150});
  EXPECT_EQ(hitsNew, 3);
}

}  // namespace
