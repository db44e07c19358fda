// Renderer components (meshes, materials, lines, particles, sprites), what the
// renderer draws of them, screenshots, and content that fails to load.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "support/RenderFixture.h"

using engine::Vec3;
using namespace render;

namespace {

// Keeps what the renderer asked to draw; its "picture" is a 4x2 red image.
class RecordingBackend : public RenderBackend {
 public:
  // One entry per BeginFrame. items and vertexCounts run in parallel: index i in both is the i-th
  // Draw of that frame. The count is taken at draw time because a DrawItem only points at its
  // vertices, and a list built for one frame may be gone when the test looks.
  struct Frame {
    int width = 0, height = 0;
    std::vector<DrawItem> items;
    std::vector<std::size_t> vertexCounts;
  };
  std::vector<Frame> frames;
  // Appends instead of clearing, so frames.size() tells how often the renderer drew. Draw writes
  // to frames.back() and therefore needs a BeginFrame before it.
  void BeginFrame(int w, int h, engine::Color, engine::Color) override { frames.push_back({w, h, {}, {}}); }
  void SetView(const DrawView&) override {}
  void Draw(const DrawItem& item) override {
    frames.back().items.push_back(item);
    frames.back().vertexCounts.push_back(item.vertices ? item.vertices->size() : 0);
  }
  void EndFrame() override {}
  // Fills 4 x 2 pixels of 4 bytes, 32 in total. Pixel i starts at byte i * 4; setting that byte
  // (red) and the one at i * 4 + 3 (alpha) to 255 gives opaque red. Reports failure until a frame
  // has been begun.
  bool ReadPixels(int& w, int& h, std::vector<std::uint8_t>& rgba) override {
    w = 4;
    h = 2;
    rgba.assign(32, 0);
    for (int i = 0; i < 8; ++i) rgba[i * 4] = rgba[i * 4 + 3] = 255;
    return !frames.empty();
  }
};

class RenderComponentsTest : public testing_support::RenderFixture {
 protected:
  // Shared materials are looked up by name and outlive a single test, so a "Belt" scrolled or
  // tinted here would otherwise reach the next test that asks for "Belt".
  void TearDown() override {
    RenderFixture::TearDown();
    Material::ClearShared();
  }
};

TEST_F(RenderComponentsTest, MeshBoundsFollowTheTransform) {
  struct Row {
    const char* why;
    PrimitiveType mesh;
    Vec3 pos, euler, scale;
    Vec3 extents;
  };
  // Extents are half sizes along the world axes. The turned box is 2 x 1 x 1, so its half sizes
  // are (1, 0.5, 0.5); a quarter turn about z brings the long side onto y and gives (0.5, 1, 0.5).
  const Row rows[] = {
      {"unit box", PrimitiveType::Box, {1, 2, 3}, {}, {1, 1, 1}, {0.5f, 0.5f, 0.5f}},
      {"scaled box turned a quarter about z swaps x and y",
       PrimitiveType::Box,
       {1, 2, 3},
       {0, 0, 90},
       {2, 1, 1},
       {0.5f, 1, 0.5f}},
      {"capsule is two tall", PrimitiveType::Capsule, {}, {}, {1, 1, 1}, {0.5f, 1, 0.5f}},
      {"plane is ten wide and flat", PrimitiveType::Plane, {}, {}, {1, 1, 1}, {5, 0, 5}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    engine::Object* o = Create("Shape");
    auto* m = o->AddComponent<MeshRenderer>();
    m->mesh = r.mesh;
    o->SetPosition(r.pos);
    o->SetEulerAngles(r.euler);
    o->SetLocalScale(r.scale);
    const engine::Bounds b = m->bounds();
    EXPECT_NEAR(b.center.x, r.pos.x, 1e-4f);
    EXPECT_NEAR(b.center.y, r.pos.y, 1e-4f);
    EXPECT_NEAR(b.extents.x, r.extents.x, 1e-4f);
    EXPECT_NEAR(b.extents.y, r.extents.y, 1e-4f);
    EXPECT_NEAR(b.extents.z, r.extents.z, 1e-4f);
  }
}

TEST_F(RenderComponentsTest, SharedMaterialsChangeTogetherOwnOnesApart) {
  auto* a = Create("A")->AddComponent<MeshRenderer>();
  auto* b = Create("B")->AddComponent<MeshRenderer>();
  a->material = Material::Shared("Belt");
  b->material = Material::Shared("Belt");
  a->sharedMaterial()->mainTextureOffset = {0.25f, 0};
  EXPECT_EQ(b->sharedMaterial()->mainTextureOffset.x, 0.25f);  // a belt scrolls on every renderer sharing it
  // ownMaterial() parts b from the shared "Belt", so the red stays on b and a still reads white.
  b->ownMaterial()->color = {1, 0, 0, 1};
  EXPECT_EQ(a->sharedMaterial()->color, engine::Color::White());
  // A second call after the split must still leave the shared material alone: a keeps the 0.25
  // offset set above.
  b->ownMaterial()->mainTextureOffset = {0.5f, 0};
  EXPECT_EQ(a->sharedMaterial()->mainTextureOffset.x, 0.25f);
}

TEST_F(RenderComponentsTest, LinePointsWidthsAndEnabledFlag) {
  auto* line = Create("Line")->AddComponent<LineRenderer>();
  EXPECT_EQ(line->positionCount(), 2);
  line->SetPosition(0, {1, 2, 3});
  line->SetPosition(1, {4, 6, 3});
  EXPECT_EQ(line->GetPosition(1), (Vec3{4, 6, 3}));
  // A new line has two points, so index 2 is the first invalid one; SetPosition does not grow the
  // line.
  line->SetPosition(2, {9, 9, 9});  // out of range: logged, nothing changes
  EXPECT_EQ(engine::Log::Count("out of range"), 1);
  EXPECT_EQ(line->positionCount(), 2);
  const engine::Bounds b = line->bounds();
  // x runs from 1 to 4 and y from 2 to 6, so the half sizes are 1.5 and 2. The line's width adds
  // nothing to them.
  EXPECT_NEAR(b.extents.x, 1.5f, 1e-5f);
  EXPECT_NEAR(b.extents.y, 2, 1e-5f);

  EXPECT_TRUE(line->enabled);
  line->enabled = false;
  EXPECT_FALSE(line->enabled);
  EXPECT_FALSE(line->isActiveAndEnabled());
  line->enabled = true;
  // enabled can be read as a plain value and also called like a function; both forms must agree.
  EXPECT_TRUE(line->enabled());
}

TEST_F(RenderComponentsTest, ParticleMultipliersScaleNewParticles) {
  engine::Object* o = Create("Fx");
  auto* ps = o->AddComponent<ParticleSystem>();  // plays its burst on creation
  ASSERT_EQ(ps->particleCount(), ps->burstCount);
  // Copied before the multipliers change, so the checks below compare against the unscaled values.
  const float size = ps->startSize, speed = ps->startSpeed, life = ps->startLifetime;

  // What an effect's size factor of 2 does: size and speed x2, lifetime x1.5, cleared and replayed.
  const float m = 2;
  ps->startSizeMultiplier *= m;
  ps->startSpeedMultiplier *= m;
  // With m = 2 this is 2 + (1 - 2) * 0.5 = 1.5: lifetime takes only half of the growth that size
  // and speed get.
  ps->startLifetimeMultiplier *= m + (1 - m) * 0.5f;
  // The multipliers act when a particle is emitted. The creation burst still carries the old
  // values and would fail the loop below if it were not cleared.
  ps->Clear();
  EXPECT_EQ(ps->particleCount(), 0);
  ps->Play();
  ASSERT_GT(ps->particleCount(), 0);
  for (const Particle& p : ps->particles()) {
    EXPECT_FLOAT_EQ(p.size, size * 2);
    EXPECT_NEAR(p.velocity.Length(), speed * 2, 1e-3f);
    EXPECT_FLOAT_EQ(p.lifetime, life * 1.5f);
  }
  // Every particle is gone once its lifetime has passed, and a one-shot does not re-emit.
  Seconds(life * 1.5f + 0.1f);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
}

// A particle's colour is read as the step left it: between the step's start
// and end colours by its age, even when the colours are changed afterwards;
// one emitted after the step starts at the start colour.
TEST_F(RenderComponentsTest, ParticleColoursFollowTheirAgesAsTheStepLeftThem) {
  engine::Object* o = Create("Fx");
  auto* ps = o->AddComponent<ParticleSystem>();
  ps->startColor = {1, 0.5f, 0.25f, 1};
  ps->endColor = {0, 0.25f, 1, 0};
  ps->startLifetime = 2;
  // The creation burst was emitted before these colours and the lifetime were set, so it is
  // replaced by a fresh one.
  ps->Clear();
  ps->Play();
  // Copies, since startColor is overwritten below while the older particles must still match the
  // colours of the step.
  const engine::Color from = ps->startColor, to = ps->endColor;
  // About a quarter of the two-second lifetime: t is near 0.25, which puts red near 0.75 and green
  // near 0.44, clearly apart from both end colours.
  Seconds(0.5f);
  ASSERT_GT(ps->particleCount(), 0);
  ps->startColor = {0, 1, 0, 1};  // after the step: the colours stand until the next one
  ps->Emit(1);
  const std::vector<Particle>& all = ps->particles();
  ASSERT_GE(all.size(), 2u);
  // Stops one short of the end: the last particle is the one from Emit(1), which has not aged and
  // is checked separately.
  for (std::size_t i = 0; i + 1 < all.size(); ++i) {
    const Particle& p = all[i];
    ASSERT_GT(p.age, 0);
    const float t = engine::Clamp01(p.age / p.lifetime);
    const engine::Color want{engine::LerpF(from.r, to.r, t), engine::LerpF(from.g, to.g, t),
                             engine::LerpF(from.b, to.b, t), engine::LerpF(from.a, to.a, t)};
    // Compared bit for bit, without a tolerance, so the expected value has to use the same clamp
    // and the same per-channel interpolation as the particle system.
    EXPECT_TRUE(engine::SameBits(p.color, want)) << i;
  }
  EXPECT_TRUE(engine::SameBits(all.back().color, ps->startColor)) << "the new particle";
  EXPECT_FLOAT_EQ(all.back().age, 0);
}

TEST_F(RenderComponentsTest, EffectPresetsAndGameTime) {
  // Outside a build a ParticleSystem bursts as soon as it is added. Holding the build open lets
  // the effect be chosen first, so EndBuild starts each system with its preset, and the
  // explosion's 60 particles are there before a frame has run.
  E().BeginBuild();
  auto* acid = Create("Acid")->AddComponent<ParticleSystem>();
  acid->effect = ParticleEffect::AcidBubbles;
  auto* boom = Create("Boom")->AddComponent<ParticleSystem>();
  boom->effect = ParticleEffect::Explosion;
  E().EndBuild();
  EXPECT_TRUE(acid->loop);
  EXPECT_FALSE(boom->loop);
  EXPECT_EQ(boom->particleCount(), 60);
  // The looping effect keeps bubbling long after the explosion has died out.
  Seconds(4);
  EXPECT_GT(acid->particleCount(), 0);
  EXPECT_TRUE(acid->isPlaying());
  EXPECT_EQ(boom->particleCount(), 0);
  // Particles live on game time: a stopped clock freezes them.
  engine::Time::SetTimeScale(0);
  // A copy, not a reference; a reference would compare the live list with itself.
  const auto before = acid->particles();
  Seconds(1);
  ASSERT_EQ(acid->particles().size(), before.size());
  EXPECT_EQ(acid->particles()[0].position, before[0].position);
  // The time scale is global state, so the clock is set running again before the test ends.
  engine::Time::SetTimeScale(1);
}

TEST_F(RenderComponentsTest, RendererDrawsOnlyEnabledVisibleThings) {
  auto recording = std::make_unique<RecordingBackend>();
  // The renderer takes ownership of the backend; this plain pointer stays usable for as long as
  // the renderer lives.
  RecordingBackend* rec = recording.get();
  Renderer renderer(std::move(recording));
  E().AddSubsystem(&renderer);
  MakeCamera(false, {0, 0, -10});
  auto* box = Create("Box")->AddComponent<MeshRenderer>();
  auto* hidden = Create("Hidden")->AddComponent<MeshRenderer>();
  hidden->enabled = false;
  // Two ways of being invisible are covered: a disabled component above, and here an enabled one
  // on an inactive object.
  engine::Object* off = Create("Off");
  off->AddComponent<MeshRenderer>();
  off->SetActive(false);
  auto* line = Create("Line")->AddComponent<LineRenderer>();
  line->positions = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}};
  auto* sprite = Create("Hand")->AddComponent<SpriteRenderer>();
  sprite->sprite = Sprite::FromTexture(Texture::Solid(50, 100, {1, 1, 1, 1}));
  Frames(1);
  // The renderer is a local, so the engine must let go of it before it is destroyed. Doing this
  // ahead of the first ASSERT matters, because a failing ASSERT leaves the function at once.
  E().RemoveSubsystem(&renderer);

  ASSERT_EQ(rec->frames.size(), 1u);
  const auto& f = rec->frames[0];
  EXPECT_EQ(f.width, Screen::width());
  // The sky, one mesh, one sprite, one line of two segments (two quads); nothing else.
  ASSERT_EQ(f.items.size(), 4u);
  EXPECT_FALSE(f.items[0].depthTest);
  // Same address, not just equal content: the renderer passes on the shared primitive's own vertex
  // list.
  EXPECT_EQ(f.items[1].vertices, &Mesh::Primitive(box->mesh).vertices);
  EXPECT_EQ(f.items[2].texture, sprite->sprite->texture.get());
  // Two segments, each a quad of two triangles with three vertices: 2 * 2 * 3 = 12.
  EXPECT_EQ(f.vertexCounts[3], 12u);

  const std::string png = (std::filesystem::temp_directory_path() / "rg_render_test.png").string();
  // The saved image comes from the backend's ReadPixels, which is why it reads back 4 pixels wide
  // and not as wide as the screen.
  ASSERT_TRUE(renderer.SaveScreenshot(png));
  const TextureRef back = Texture::Load(png);
  EXPECT_FALSE(back->placeholder);
  EXPECT_EQ(back->width, 4);
  EXPECT_EQ(back->Pixel(1, 1), (engine::Color{1, 0, 0, 1}));
  std::filesystem::remove(png);
}

TEST_F(RenderComponentsTest, HeadlessDrawsNothingAndHasNoScreenshot) {
  // Built without a backend, which makes it headless: Render() counts no frame, and a screenshot
  // request returns false, logs once and creates no file.
  Renderer renderer;
  MakeCamera(false, {});
  renderer.Render();
  EXPECT_EQ(renderer.framesDrawn(), 0);
  EXPECT_FALSE(renderer.SaveScreenshot("/tmp/never.png"));
  EXPECT_EQ(engine::Log::Count("not written"), 1);
  EXPECT_FALSE(std::filesystem::exists("/tmp/never.png"));
}

TEST_F(RenderComponentsTest, MissingImageLogsOnceAndDrawsAPlaceholder) {
  const TextureRef t = Texture::Load("textures/no-such-image.png");
  const TextureRef again = Texture::Load("textures/no-such-image.png");
  EXPECT_TRUE(t->placeholder);
  // The failed load is remembered too: the second request gets the same placeholder object, so the
  // error is logged once and not per use.
  EXPECT_EQ(t, again);
  EXPECT_EQ(engine::Log::Count("no-such-image.png"), 1);
  EXPECT_GT(t->width, 0);
  // The placeholder has a full set of pixels, four bytes each, so code that reads a texture needs
  // no special case for it.
  EXPECT_EQ(t->pixels.size(), std::size_t(t->width) * t->height * 4);
}

TEST_F(RenderComponentsTest, SceneDataReadsShapesMaterialsAndEffects) {
  engine::NullResolver nr;
  PrimitiveType shape{};
  // Read returns an error text; an empty one means success.
  EXPECT_EQ(engine::FieldTraits<PrimitiveType>::Read("Sphere", shape, nr), "");
  EXPECT_EQ(shape, PrimitiveType::Sphere);
  EXPECT_NE(engine::FieldTraits<PrimitiveType>::Read("Blob", shape, nr), "");

  MaterialRef m;
  EXPECT_EQ(engine::FieldTraits<MaterialRef>::Read({{"name", "Belt"}, {"color", {0.5, 0.5, 0.5}}, {"offset", {0.1, 0}}},
                                                   m, nr),
            "");
  // Reading a material by name yields the shared one and applies the given fields to it, so the
  // grey and the offset reach every user of "Belt".
  EXPECT_EQ(m, Material::Shared("Belt"));
  EXPECT_FLOAT_EQ(m->color.r, 0.5f);
  EXPECT_FLOAT_EQ(m->mainTextureOffset.x, 0.1f);
  EXPECT_NE(engine::FieldTraits<MaterialRef>::Read({{"color", "red"}}, m, nr), "");

  ParticleEffect fx{};
  EXPECT_EQ(engine::FieldTraits<ParticleEffect>::Read("LightningBurst", fx, nr), "");
  EXPECT_EQ(fx, ParticleEffect::LightningBurst);
}

}  // namespace
