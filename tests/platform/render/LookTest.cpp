// The frame's look as the renderer asks the backend for it: the key light's
// shadow box around the stage, what each quality level draws, the sky behind
// the view and the depth tint, and the smooth normals of the curved shapes.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "platform/render/Light.h"
#include "platform/render/Lighting.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "support/RenderFixture.h"

using engine::Color;
using engine::Vec3;
using namespace render;

namespace {

// Keeps every request of a frame: views, the shadow pass, casters and draws.
class LookBackend : public RenderBackend {
 public:
  bool acceptShadows = true;
  std::vector<DrawView> views;
  std::vector<ShadowPass> passes;
  std::vector<DrawItem> casters, items;
  std::vector<std::vector<Vertex>> itemVertices;  // copies: the renderer's lists do not outlive the frame
  void BeginFrame(int, int, Color, Color) override {
    views.clear();
    passes.clear();
    casters.clear();
    items.clear();
    itemVertices.clear();
  }
  void SetView(const DrawView& v) override { views.push_back(v); }
  void Draw(const DrawItem& item) override {
    items.push_back(item);
    itemVertices.push_back(item.vertices ? *item.vertices : std::vector<Vertex>{});
  }
  bool BeginShadowPass(const ShadowPass& p) override {
    if (!acceptShadows) return false;
    passes.push_back(p);
    return true;
  }
  void DrawShadowCaster(const DrawItem& item) override { casters.push_back(item); }
  void EndShadowPass() override {}
  void EndFrame() override {}
  bool ReadPixels(int&, int&, std::vector<std::uint8_t>&) override { return false; }
  // The view the world is drawn with (after the sky's clip-space view).
  const DrawView& WorldView() const { return views.at(1); }
};

float Distance(Color a, Color b) { return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b); }

class LookTest : public testing_support::RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    auto b = std::make_unique<LookBackend>();
    backend = b.get();
    renderer = std::make_unique<Renderer>(std::move(b));
    E().AddSubsystem(renderer.get());
  }
  void TearDown() override {
    E().RemoveSubsystem(renderer.get());
    renderer.reset();
    RenderFixture::TearDown();
    Material::ClearShared();
  }
  // A small stage: a wide floor and a box on it, lit by a light turned like the game's.
  void MakeStage() {
    cam = MakeCamera(false, {0, 1, -10});
    engine::Object* floor = Create("Floor");
    floor->AddComponent<MeshRenderer>();
    floor->SetPosition({0, -4, 0});
    floor->SetLocalScale({30, 8, 4});
    Create("Box")->AddComponent<MeshRenderer>()->object().SetPosition({2, 0.5f, 0});
    engine::Object* l = Create("Light");
    light = l->AddComponent<Light>();
    l->SetEulerAngles({50, -30, 0});
  }
  std::unique_ptr<Renderer> renderer;
  LookBackend* backend = nullptr;
  Camera* cam = nullptr;
  Light* light = nullptr;
};

TEST(ShadowFit, EveryCornerOfTheStageLandsOnTheMapAndDepthGrowsAlongTheLight) {
  struct Row {
    const char* why;
    Vec3 light;
    engine::Bounds stage;
  };
  const Row rows[] = {
      {"the game's key light over a wide floor", Vec3{-0.32f, -0.77f, 0.56f}, {{0, -4, 0}, {15, 4, 2}}},
      {"straight down (the up axis must not be the light's)", {0, -1, 0}, {{0, 0, 0}, {15, 4, 2}}},
      {"low sun from the side", {1, -0.1f, 0}, {{3, 1, -2}, {5, 2, 1}}},
      {"a flat stage", {-0.3f, -0.8f, 0.5f}, {{0, 0, 0}, {10, 0, 10}}},
      {"a small stage far from the origin", {0.2f, -0.9f, 0.3f}, {{100, 50, -40}, {0.5f, 0.5f, 0.5f}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    const engine::Mat4 m = FitShadowMatrix(r.light, r.stage);
    float reachX = 0, reachY = 0;
    for (int i = 0; i < 8; ++i) {
      const Vec3 e = r.stage.extents;
      const Vec3 c = m.MultiplyPoint(r.stage.center + Vec3{i & 1 ? e.x : -e.x, i & 2 ? e.y : -e.y, i & 4 ? e.z : -e.z});
      for (float v : {c.x, c.y, c.z}) {
        EXPECT_LE(v, 1.0f);
        EXPECT_GE(v, -1.0f);
      }
      reachX = std::max(reachX, std::fabs(c.x));
      reachY = std::max(reachY, std::fabs(c.y));
    }
    // Tight: the stage spans nearly the whole map, no texels wasted on empty space.
    EXPECT_GT(reachX, 0.9f);
    EXPECT_GT(reachY, 0.9f);
    // Farther along the light is deeper: what lies behind a caster is the one shadowed.
    const Vec3 d = r.light.Normalized() * (r.stage.extents.Length() * 0.5f + 0.01f);
    EXPECT_LT(m.MultiplyPoint(r.stage.center - d).z, m.MultiplyPoint(r.stage.center + d).z);
  }
}

TEST_F(LookTest, EachQualityAsksForItsShadowMapAndEffectDensity) {
  MakeStage();
  auto* unlit = Create("Glow")->AddComponent<MeshRenderer>();
  unlit->material = Material::Create("glow");
  unlit->material->lit = false;
  auto* off = Create("Hidden")->AddComponent<MeshRenderer>();
  off->enabled = false;
  engine::Object* fx = Create("Fx");
  fx->SetPosition({0, 2, 0});
  auto* ps = fx->AddComponent<ParticleSystem>();
  ps->effect = ParticleEffect::AcidBubbles;  // loops, so it is still there frame after frame
  Frames(2);

  struct Row {
    Quality quality;
    int mapSize, taps;
  };
  std::map<Quality, std::size_t> particleVertices;
  for (const Row& r : {Row{Quality::Low, 0, 0}, Row{Quality::Medium, 768, 1}, Row{Quality::High, 1024, 4}}) {
    SCOPED_TRACE(QualityName(r.quality));
    renderer->SetQuality(r.quality);
    const std::size_t particles = ps->particleCount();
    renderer->Render();
    ASSERT_GT(particles, 1u);
    if (r.mapSize == 0) {
      EXPECT_TRUE(backend->passes.empty());
      EXPECT_TRUE(backend->casters.empty());
    } else {
      ASSERT_EQ(backend->passes.size(), 1u);
      EXPECT_EQ(backend->passes[0].size, r.mapSize);
      // The lit, enabled meshes cast: the floor and the box; not the glow, not the hidden one.
      EXPECT_EQ(backend->casters.size(), 2u);
      for (int i = 0; i < 16; ++i)
        EXPECT_EQ(backend->WorldView().shadowMatrix.m[i], backend->passes[0].lightViewProjection.m[i]);
    }
    EXPECT_EQ(backend->WorldView().shadowTaps, r.taps);
    // The particle system is the last item drawn; its vertex count shows how many particles were drawn.
    particleVertices[r.quality] = backend->itemVertices.back().size();
    ASSERT_NE(backend->items.back().texture, nullptr);  // the particles' round dot
    if (r.quality != Quality::Low) {
      EXPECT_EQ(particleVertices[r.quality], particles * 6);
    }
  }
  EXPECT_LT(particleVertices[Quality::Low], particleVertices[Quality::High]);
  EXPECT_GT(particleVertices[Quality::Low], 0u);
}

TEST_F(LookTest, NoShadowsWhenTheBackendHasNoneOrTheLightCastsNone) {
  MakeStage();
  renderer->SetQuality(Quality::High);
  backend->acceptShadows = false;
  Frames(1);
  EXPECT_TRUE(backend->casters.empty());
  EXPECT_EQ(backend->WorldView().shadowTaps, 0);

  backend->acceptShadows = true;
  light->shadowStrength = 0;
  Frames(1);
  EXPECT_TRUE(backend->passes.empty());
  EXPECT_EQ(backend->WorldView().shadowTaps, 0);

  light->shadowStrength = 0.5f;
  Frames(1);
  ASSERT_EQ(backend->passes.size(), 1u);
  EXPECT_FLOAT_EQ(backend->WorldView().shadowStrength, 0.5f);
}

TEST(Sky, GoesFromTheGroundThroughTheHazeToTheZenith) {
  const SkyColors sky{{0.2f, 0.4f, 0.9f, 1}, {0.9f, 0.9f, 0.85f, 1}, {0.5f, 0.45f, 0.4f, 1}};
  EXPECT_LT(Distance(SkyAt(sky, 1), sky.zenith), 1e-4f);
  EXPECT_LT(Distance(SkyAt(sky, 0), sky.horizon), 1e-4f);
  EXPECT_LT(Distance(SkyAt(sky, -1), sky.ground), 1e-4f);
  // No seam at the horizon, and each side moves steadily toward its end colour.
  EXPECT_LT(Distance(SkyAt(sky, 0.002f), SkyAt(sky, -0.002f)), 0.05f);
  float lastUp = 0, lastDown = 0;
  for (float e = 0.05f; e <= 1.0f; e += 0.05f) {
    const float up = Distance(SkyAt(sky, e), sky.horizon), down = Distance(SkyAt(sky, -e), sky.horizon);
    EXPECT_GE(up, lastUp) << e;
    EXPECT_GE(down, lastDown) << e;
    lastUp = up;
    lastDown = down;
  }
  // Out-of-range elevations are the ends, not extrapolations.
  EXPECT_LT(Distance(SkyAt(sky, 3), sky.zenith), 1e-4f);
}

TEST_F(LookTest, SkyFollowsTheCameraAndTheHazeTintsTheFarStage) {
  MakeStage();
  cam->backgroundTop = {0.2f, 0.4f, 0.9f, 1};
  cam->backgroundBottom = {0.9f, 0.9f, 0.85f, 1};
  // The sky colour at the screen's middle, left edge, from the first draw (the sky, in clip space).
  auto colourAt = [&](float ndcY) {
    const std::vector<Vertex>& sky = backend->itemVertices.at(0);
    const Vertex* best = &sky[0];
    for (const Vertex& v : sky)
      if (v.position.x == -1 && std::fabs(v.position.y - ndcY) < std::fabs(best->position.y - ndcY)) best = &v;
    return best->color;
  };
  Frames(1);
  ASSERT_FALSE(backend->items.at(0).depthTest);
  // A level camera: the haze across the middle, the zenith's blue toward the top, land below.
  EXPECT_LT(Distance(colourAt(0), cam->backgroundBottom), 0.03f);
  EXPECT_LT(Distance(colourAt(1), cam->backgroundTop), Distance(colourAt(1), cam->backgroundBottom));
  EXPECT_GT(Distance(colourAt(-1), cam->backgroundBottom), 0.05f);
  EXPECT_GT(Distance(colourAt(-1), cam->backgroundTop), Distance(colourAt(1), cam->backgroundTop));
  // The far surfaces fade toward that same haze, starting beyond the camera.
  const DrawView& v = backend->WorldView();
  EXPECT_LT(Distance(v.fogColor, cam->backgroundBottom), 1e-4f);
  EXPECT_GT(v.fogStart, 5.0f);
  EXPECT_GT(v.fogEnd, v.fogStart);
  EXPECT_GT(v.fogAmount, 0.0f);
  EXPECT_LT(v.fogAmount, 1.0f);  // silhouettes still read against the sky

  // Tilted up, the horizon drops below the middle: the middle is bluer.
  cam->object().SetEulerAngles({-25, 0, 0});
  Frames(1);
  EXPECT_LT(Distance(colourAt(0), cam->backgroundTop), Distance(colourAt(0), cam->backgroundBottom));

  // A scene asking for one flat colour gets it everywhere, land band included.
  cam->backgroundTop = cam->backgroundBottom = {0.1f, 0.1f, 0.2f, 1};
  Frames(1);
  for (const Vertex& vertex : backend->itemVertices.at(0)) ASSERT_LT(Distance(vertex.color, cam->backgroundTop), 1e-4f);
}

TEST(Shapes, CurvedShapesCarrySmoothNormalsFlatOnesFaceNormals) {
  // For each shape, where its normal should point from a surface point.
  struct Row {
    PrimitiveType shape;
    bool curved;
    Vec3 (*expected)(Vec3 p);
  };
  const Row rows[] = {
      {PrimitiveType::Sphere, true, [](Vec3 p) { return p.Normalized(); }},
      // From the nearest point of the axis segment between the two half-sphere centres.
      {PrimitiveType::Capsule, true,
       [](Vec3 p) {
         return (p - Vec3{0, engine::Clamp(p.y, -0.5f, 0.5f), 0}).Normalized();
       }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(Mesh::NameOf(r.shape));
    const Mesh& m = Mesh::Primitive(r.shape);
    ASSERT_FALSE(m.vertices.empty());
    for (const Vertex& v : m.vertices) {
      const Vec3 want = r.expected(v.position);
      ASSERT_NEAR(engine::Dot(v.normal, want), 1.0f, 1e-3f)
          << v.position.x << " " << v.position.y << " " << v.position.z;
    }
  }
  // The cylinder's side is smooth (horizontal normals from the axis), its caps flat.
  for (const Vertex& v : Mesh::Primitive(PrimitiveType::Cylinder).vertices) {
    const bool cap = std::fabs(v.normal.y) > 0.5f;
    if (cap) EXPECT_NEAR(std::fabs(v.normal.y), 1.0f, 1e-4f);
    else EXPECT_NEAR(engine::Dot(v.normal, Vec3{v.position.x, 0, v.position.z}.Normalized()), 1.0f, 1e-3f);
  }
  // Every box corner appears with three different face normals: its edges stay sharp.
  std::map<std::tuple<float, float, float>, std::set<std::tuple<float, float, float>>> normalsAt;
  for (const Vertex& v : Mesh::Primitive(PrimitiveType::Box).vertices)
    normalsAt[{v.position.x, v.position.y, v.position.z}].insert({v.normal.x, v.normal.y, v.normal.z});
  EXPECT_EQ(normalsAt.size(), 8u);
  for (const auto& [corner, normals] : normalsAt) EXPECT_EQ(normals.size(), 3u);
}

TEST(QualityNames, ParseTheThreeLevelsAndNothingElse) {
  for (Quality q : {Quality::Low, Quality::Medium, Quality::High}) {
    Quality parsed = q == Quality::Low ? Quality::High : Quality::Low;
    EXPECT_TRUE(ParseQuality(QualityName(q), parsed));
    EXPECT_EQ(parsed, q);
  }
  for (const char* bad : {"", "High", "ultra", "low "}) {
    Quality q = Quality::Medium;
    EXPECT_FALSE(ParseQuality(bad, q)) << bad;
    EXPECT_EQ(q, Quality::Medium);
  }
}

}  // namespace
