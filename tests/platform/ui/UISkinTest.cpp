// The UI's skin pieces: rounded images and their raised lip, text shadows, the
// canvas scale with a reference width, and the pop-in of shown objects. What is
// drawn is read back from a backend that keeps every triangle it is given.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/engine/Time.h"
#include "platform/render/RenderBackend.h"
#include "platform/ui/Image.h"
#include "platform/ui/PopIn.h"
#include "platform/ui/Text.h"
#include "support/RenderFixture.h"

using engine::Vec2;

namespace {

// Keeps the triangles of every draw, in order.
class RecordingBackend : public render::RenderBackend {
 public:
  struct Batch {
    std::vector<render::Vertex> vertices;
    const render::Texture* texture = nullptr;
  };
  std::vector<Batch> batches;

  void BeginFrame(int, int, engine::Color, engine::Color) override {}
  void SetView(const render::DrawView&) override {}
  void Draw(const render::DrawItem& item) override { batches.push_back({*item.vertices, item.texture}); }
  void EndFrame() override {}
  bool ReadPixels(int&, int&, std::vector<std::uint8_t>&) override { return false; }
};

float Cross(Vec2 a, Vec2 b, Vec2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }
Vec2 At(const render::Vertex& v) { return {v.position.x, v.position.y}; }

float Area(const std::vector<render::Vertex>& tris) {
  float a = 0;
  for (std::size_t i = 0; i + 2 < tris.size(); i += 3)
    a += std::fabs(Cross(At(tris[i]), At(tris[i + 1]), At(tris[i + 2]))) * 0.5f;
  return a;
}

bool Covers(const std::vector<render::Vertex>& tris, Vec2 p) {
  for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
    // A collapsed triangle (where two arcs meet) covers nothing.
    if (std::fabs(Cross(At(tris[i]), At(tris[i + 1]), At(tris[i + 2]))) < 1e-6f) continue;
    const float d0 = Cross(At(tris[i]), At(tris[i + 1]), p), d1 = Cross(At(tris[i + 1]), At(tris[i + 2]), p),
                d2 = Cross(At(tris[i + 2]), At(tris[i]), p);
    const bool neg = d0 < 0 || d1 < 0 || d2<0, pos = d0> 0 || d1 > 0 || d2 > 0;
    if (!(neg && pos)) return true;
  }
  return false;
}

class UISkinTest : public testing_support::RenderFixture {
 protected:
  // Lays out and draws every canvas once into the recording backend.
  RecordingBackend Draw() {
    RecordingBackend rec;
    ui::UISystem().DrawOverlay(rec);
    return rec;
  }
};

TEST_F(UISkinTest, RoundedImagesCutTheirCornersAndKeepTheirArea) {
  // A 200 x 80 image with its bottom-left corner at (100, 100), canvas scale 1.
  constexpr float kPi = engine::kPi;
  struct Row {
    const char* why;
    float radius;
    float fill;  // 1: not filled
    float area;
    float width;  // the drawn width (the fill moves the right edge in)
  };
  const Row rows[] = {
      {"square corners", 0, 1, 200 * 80, 200},
      {"radius 20: four quarter discs cut from the corners", 20, 1, 200 * 80 - (4 - kPi) * 400, 200},
      {"a radius past half the height makes a pill", 500, 1, 120 * 80 + kPi * 1600, 200},
      {"a half-filled pill rounds the end of the fill", 500, 0.5f, 20 * 80 + kPi * 1600, 100},
  };
  engine::Object* canvas = MakeCanvas();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    ui::RectTransform* rt = MakeRect(canvas, "Box", {0, 0}, {0, 0}, {0, 0}, {100, 100}, {200, 80});
    auto* img = rt->object().AddComponent<ui::Image>();
    img->cornerRadius = r.radius;
    img->filled = r.fill < 1;
    img->fillAmount = r.fill;
    RecordingBackend rec = Draw();
    ASSERT_EQ(rec.batches.size(), 1u);
    const auto& tris = rec.batches[0].vertices;
    // The arcs are polygons: a little less than the true area, never more.
    EXPECT_NEAR(Area(tris), r.area, r.area * 0.01f);
    EXPECT_LE(Area(tris), r.area + 1e-2f);
    EXPECT_TRUE(Covers(tris, {100 + r.width * 0.5f, 140}));
    EXPECT_TRUE(Covers(tris, {100 + r.width - 1, 140})) << "the middle of the right end";
    EXPECT_FALSE(Covers(tris, {100 + r.width + 1, 140}));
    EXPECT_EQ(Covers(tris, {101, 101}), r.radius == 0) << "the bottom-left corner";
    EXPECT_EQ(Covers(tris, {100 + r.width - 1, 179}), r.radius == 0) << "the top-right corner";
    // Texture coordinates run over the whole image, so a sprite is not squeezed by the fill.
    for (const render::Vertex& v : tris) EXPECT_NEAR(v.uv.x, (v.position.x - 100) / 200, 1e-4f);
    rt->object().SetActive(false);
  }
}

TEST_F(UISkinTest, ShadowsDrawFirstMovedByTheirOffset) {
  engine::Object* canvas = MakeCanvas();
  canvas->GetComponent<ui::Canvas>()->scaleFactor = 2;
  ui::RectTransform* rt = MakeRect(canvas, "Button", {0, 0}, {0, 0}, {0, 0}, {50, 50}, {100, 40});
  auto* img = rt->object().AddComponent<ui::Image>();
  img->cornerRadius = 20;
  img->shadowColor = {0, 0, 0.5f, 1};
  img->shadowOffset = {0, -6};
  auto* text = rt->object().AddComponent<ui::Text>();
  text->text = "Go";
  text->shadowColor = {0, 0, 0, 0.5f};
  text->shadowOffset = {2, -3};

  RecordingBackend rec = Draw();
  ASSERT_EQ(rec.batches.size(), 3u) << "image shadow, image, text with its shadow";
  const auto& lip = rec.batches[0].vertices;
  const auto& face = rec.batches[1].vertices;
  ASSERT_EQ(lip.size(), face.size());
  EXPECT_EQ(rec.batches[0].texture, nullptr);
  for (std::size_t i = 0; i < lip.size(); ++i) {
    // The offset is in canvas units: twice as many pixels at scale 2.
    EXPECT_NEAR(lip[i].position.x, face[i].position.x, 1e-3f);
    EXPECT_NEAR(lip[i].position.y, face[i].position.y - 12, 1e-3f);
    EXPECT_FLOAT_EQ(lip[i].color.b, 0.5f);
  }
  const auto& glyphs = rec.batches[2].vertices;
  ASSERT_EQ(glyphs.size() % 2, 0u);
  const std::size_t half = glyphs.size() / 2;
  ASSERT_GT(half, 0u);
  for (std::size_t i = 0; i < half; ++i) {
    EXPECT_NEAR(glyphs[i].position.x, glyphs[half + i].position.x + 4, 1e-3f);
    EXPECT_NEAR(glyphs[i].position.y, glyphs[half + i].position.y - 6, 1e-3f);
    EXPECT_FLOAT_EQ(glyphs[i].color.a, 0.5f) << "the shadow comes first, under the text";
    EXPECT_FLOAT_EQ(glyphs[half + i].color.a, text->color.a);
  }
}

TEST_F(UISkinTest, AReferenceWidthShrinksTheScaleOnNarrowScreens) {
  struct Row {
    int width, height;
    float referenceWidth;
    float scale;
  };
  // Reference height 720 throughout.
  const Row rows[] = {
      {1280, 720, 800, 1.0f},         // landscape: the height rules
      {2520, 1080, 800, 1.5f},        // 21:9: the height rules
      {720, 1280, 800, 0.9f},         // portrait: the width rules
      {1080, 2340, 800, 1.35f},       // tall portrait
      {720, 1280, 0, 1280 / 720.0f},  // no reference width: the height alone
  };
  engine::Object* canvasObj = MakeCanvas();
  auto* canvas = canvasObj->GetComponent<ui::Canvas>();
  canvas->referenceHeight = 720;
  ui::RectTransform* bar = MakeRect(canvasObj, "TopBar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 60});
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.width << "x" << r.height << " reference width " << r.referenceWidth);
    render::Screen::SetSize(r.width, r.height);
    canvas->referenceWidth = r.referenceWidth;
    Frames(1);
    EXPECT_NEAR(canvas->effectiveScale(), r.scale, 1e-4f);
    // A bar stretched over the canvas width still spans the screen, its height in scaled units.
    EXPECT_NEAR(bar->screenRect().width, float(r.width), 1e-2f);
    EXPECT_NEAR(bar->screenRect().height, 60 * r.scale, 1e-2f);
    EXPECT_NEAR(bar->screenRect().y + bar->screenRect().height, float(r.height), 1e-2f);
  }
}

TEST_F(UISkinTest, PopInWaitsItsDelayGrowsPastFullSizeAndSettlesOnRealTime) {
  engine::Object* canvas = MakeCanvas();
  ui::RectTransform* rt = MakeRect(canvas, "Banner", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 100});
  rt->object().SetActive(false);
  auto* pop = rt->object().AddComponent<ui::PopIn>();
  pop->duration = 0.5f;
  pop->startScale = 0.2f;
  E().SetTimeScale(0);  // a paused game still shows its banner popping in

  pop->delay = 0.2f;
  rt->object().SetActive(true);
  EXPECT_NEAR(rt->object().localScale().x, 0.2f, 1e-4f) << "small from the moment it is shown";
  Frames(11);  // 0.18 s
  EXPECT_NEAR(rt->object().localScale().x, 0.2f, 1e-4f) << "held through its delay";
  float largest = 0;
  for (int i = 0; i < 40; ++i) {
    Frames(1);
    largest = std::max(largest, rt->object().localScale().x);
  }
  EXPECT_GT(largest, 1.02f) << "it swings past full size";
  EXPECT_TRUE(pop->finished());
  EXPECT_FLOAT_EQ(rt->object().localScale().x, 1.0f);
  EXPECT_FLOAT_EQ(rt->object().localScale().y, 1.0f);

  // Shown again, it pops again.
  rt->object().SetActive(false);
  rt->object().SetActive(true);
  EXPECT_NEAR(rt->object().localScale().x, 0.2f, 1e-4f);
  EXPECT_FALSE(pop->finished());
}

}  // namespace
