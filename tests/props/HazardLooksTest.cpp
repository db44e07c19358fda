// How the hazards show, from the shipped prefabs: the bolt where the strike
// kills, the mine's light and dome gone with the mine, spikes standing on the
// spike bed, a belt that runs once per belt, bubbles on the acid; and none of
// the dressing collides.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/engine/Object.h"
#include "platform/engine/SceneData.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/render/Lighting.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "props/AcidBubbles.h"
#include "props/BlinkingLight.h"
#include "props/LightningBolt.h"
#include "props/ShowWithMesh.h"
#include "props/SpikeField.h"
#include "props/TextureScroll.h"
#include "support/RagdollFixture.h"

namespace {

using engine::Object;
using engine::Vec3;

// Most tests here load a shipped prefab, step the world and read what would be drawn: line points,
// material colours, texture offsets, particle counts and bounds. The looks do much of their work
// during steps, so a change such as switching an object on is followed by a step before its effect
// is read. The exceptions are the bolt shape test, which calls a plain function without a world,
// and the renderer replacement test, which builds its own objects. Load gives null when a prefab
// fails, so callers assert on the result before using it.
class HazardLooksTest : public testing_support::RagdollFixture {
 protected:
  Object* Load(const std::string& path) {
    auto result = engine::SceneData::InstantiateChecked(path);
    EXPECT_TRUE(result.ok()) << (result.errors.empty() ? "" : result.errors.front());
    return result.ok() ? result.roots.front() : nullptr;
  }
  // Passing true includes inactive children, so a collider on dressing that is hidden at load is
  // found as well.
  static void ExpectNoCollider(Object* dressing) {
    EXPECT_TRUE(dressing->GetComponentsInChildren<physics::Collider>(true).empty()) << dressing->name();
  }
};

TEST(LightningBoltShape, ZigzagsFromTopToBottomWithinItsWidth) {
  struct Case {
    int segments;
    float width;
    std::uint64_t strike;
  };
  const Vec3 top{2, 4.3f, 0}, bottom{2, -0.3f, 0};
  for (Case c : {Case{7, 0.7f, 0}, Case{7, 0.7f, 1}, Case{2, 0.4f, 5}, Case{12, 1.0f, 99}}) {
    SCOPED_TRACE(c.segments);
    const auto p = LightningBolt::Zigzag(top, bottom, c.segments, c.width, c.strike);
    // A line of n pieces has n + 1 points, both ends included: 7 segments give 8 points.
    ASSERT_EQ(p.size(), std::size_t(c.segments) + 1);
    EXPECT_EQ(p.front(), top);
    EXPECT_EQ(p.back(), bottom);
    // Starts at 1 because each point is compared with the one before it. For a width of 0.7 the
    // points must stay within 0.35 of x = 2, that is between 1.65 and 2.35. The last point lies on
    // the line itself, so the corner checks below leave it out.
    for (std::size_t i = 1; i < p.size(); ++i) {
      EXPECT_LT(p[i].y, p[i - 1].y) << "piece " << i << " goes down";
      EXPECT_LE(std::abs(p[i].x - top.x), c.width / 2 + 1e-5f) << i;
      EXPECT_EQ(p[i].z, top.z);
      if (i + 1 < p.size()) {
        // Every corner is off the straight line, each to the other side of the one before.
        EXPECT_GT(std::abs(p[i].x - top.x), 0.3f * c.width / 2) << i;
        // The first corner has only the top point before it, whose offset is zero; the product
        // would be 0 and fail the check. From the second corner on, a negative product means the
        // two lie on opposite sides.
        if (i > 1) {
          EXPECT_LT((p[i].x - top.x) * (p[i - 1].x - top.x), 0) << i;
        }
      }
    }
  }
  // Only the strike number differs between these two calls, so it alone must change the shape.
  EXPECT_NE(LightningBolt::Zigzag(top, bottom, 7, 0.7f, 1), LightningBolt::Zigzag(top, bottom, 7, 0.7f, 2));
}

TEST_F(HazardLooksTest, TheBoltShowsInsideTheStrikesLethalBoxAndLightsTheCloud) {
  Object* root = Load("prefabs/props/Lightning.json");
  ASSERT_NE(root, nullptr);
  root->SetPosition({2, 4.5f, 0});
  Object* strike = root->Find("Strike");
  ASSERT_NE(strike, nullptr);
  EXPECT_EQ(strike->GetComponent<render::MeshRenderer>(), nullptr) << "the straight bar is gone";
  auto* bolt = strike->Find("Bolt")->GetComponent<LightningBolt>();
  ASSERT_NE(bolt, nullptr);
  ExpectNoCollider(strike->Find("Bolt"));
  ExpectNoCollider(root->Find("CloudPuffs"));
  auto* puff = root->Find("CloudPuffs")->child(0)->GetComponent<render::MeshRenderer>();
  // A copy taken before the first strike; the material's colour changes during a strike and has to
  // return to exactly this value.
  const engine::Color calm = puff->sharedMaterial()->color;

  std::vector<Vec3> first;
  // Two strikes are needed: the first one's points are kept, and the second one's are compared
  // with them.
  for (int s = 0; s < 2; ++s) {
    strike->SetActive(true);
    Steps(1);
    // Read while the strike is active and after a step, so the box is the one that belongs to the
    // strike's present position.
    const engine::Bounds lethal = strike->GetComponent<physics::Collider>()->bounds();
    for (render::LineRenderer* line : {strike->Find("Bolt")->GetComponent<render::LineRenderer>(),
                                       strike->Find("Bolt/Glow")->GetComponent<render::LineRenderer>()}) {
      ASSERT_NE(line, nullptr);
      ASSERT_GE(line->positionCount(), 4);
      for (int i = 0; i < line->positionCount(); ++i) {
        // The collider's bounds are in world space, so each line point is converted before the
        // comparison. The small margin only absorbs rounding.
        const Vec3 q = line->WorldPoint(i);
        EXPECT_GE(q.x, lethal.min().x - 1e-4f);
        EXPECT_LE(q.x, lethal.max().x + 1e-4f);
        EXPECT_GE(q.y, lethal.min().y - 1e-4f);
        EXPECT_LE(q.y, lethal.max().y + 1e-4f);
      }
    }
    const auto points = strike->Find("Bolt")->GetComponent<render::LineRenderer>()->positions;
    // The glow has to follow the very same path as the bolt, or it would show beside it.
    EXPECT_EQ(points, strike->Find("Bolt/Glow")->GetComponent<render::LineRenderer>()->positions);
    if (s == 0) {
      first = points;
    } else {
      EXPECT_NE(points, first) << "each strike draws a new bolt";
    }
    EXPECT_GT(puff->sharedMaterial()->color.r, calm.r + 0.1f) << "the cloud lights up";
    strike->SetActive(false);
    Steps(1);
    EXPECT_EQ(puff->sharedMaterial()->color, calm);
  }
  // One count for each activation, not for each step that the strike stays on.
  EXPECT_EQ(bolt->strikes(), 2);
}

TEST_F(HazardLooksTest, TheMinesLightBlinksAndItsDressingGoesWithTheMine) {
  Object* mine = Load("prefabs/props/Mine.json");
  ASSERT_NE(mine, nullptr);
  Object* looks = mine->Find("Looks");
  ASSERT_NE(looks, nullptr);
  ExpectNoCollider(looks);
  // The dressing is sized in metres: the dome sits on the body, not squashed by its scale.
  const Vec3 dome = looks->Find("Dome")->lossyScale();
  // Equal x and z scale in the world shows that a flattened or stretched parent does not distort
  // the dome.
  EXPECT_NEAR(dome.x, dome.z, 1e-4f);
  EXPECT_GT(looks->Find("Dome")->position().y, mine->position().y);
  auto* light = looks->Find("Light")->GetComponent<render::MeshRenderer>();
  auto* blink = looks->Find("Light")->GetComponent<BlinkingLight>();
  ASSERT_TRUE(light && blink);
  // A second mine further along the row blinks out of step with the first.
  Object* other = Load("prefabs/props/Mine.json");
  ASSERT_NE(other, nullptr);
  other->SetPosition(mine->position() + Vec3{1.5f, 0, 0});
  auto* otherLight = other->Find("Looks/Light")->GetComponent<render::MeshRenderer>();
  // Each step adds to on or off according to the exact colour. A sum of 60 after 60 steps proves
  // that the light is in one of its two colours at every step, with no blend between them. The
  // apart counter needs no fixed phase, only more than 5 steps in which the two mines differ.
  int on = 0, off = 0, apart = 0;
  for (int i = 0; i < 60; ++i) {
    Steps(1);
    const engine::Color c = light->sharedMaterial()->color;
    on += c == blink->onColor;
    off += c == blink->offColor;
    apart += c != otherLight->sharedMaterial()->color;
  }
  EXPECT_EQ(on + off, 60);
  EXPECT_GT(on, 10);
  EXPECT_GT(off, 10);
  EXPECT_GT(apart, 5);
  // The mine goes off: its body is hidden (as the mine does), and the dressing follows.
  mine->GetComponent<render::MeshRenderer>()->enabled = false;
  Steps(1);
  // Only the dressing is switched off. The mine object itself stays active and its collider
  // enabled, so hiding the mesh must not be replaced by deactivating the whole mine.
  EXPECT_FALSE(looks->activeInHierarchy());
  EXPECT_TRUE(mine->GetComponent<physics::Collider>()->enabled());
}

// A look drives whichever renderer its object has now: one put in place of a
// destroyed renderer is driven, and none at all is no error.
TEST_F(HazardLooksTest, LooksFollowTheirObjectsRendererWhenTheRendererIsReplaced) {
  struct Row {
    const char* why;
    std::function<void(Object&)> add;                            // puts the look on the object
    std::function<bool(render::MeshRenderer&, Object&)> drives;  // the look acts on this renderer
  };
  const Row rows[] = {
      {"a blinking light colours it", [](Object& o) { o.AddComponent<BlinkingLight>()->period = 0; },  // always on
       [](render::MeshRenderer& r, Object& o) {
         return r.sharedMaterial()->color == o.GetComponent<BlinkingLight>()->onColor;
       }},
      {"a texture scroll moves its texture", [](Object& o) { o.AddComponent<TextureScroll>(); },
       [](render::MeshRenderer& r, Object&) { return r.sharedMaterial()->mainTextureOffset.x != 0; }},
      {"dressing shows while it is enabled", [](Object& o) { o.AddComponent<ShowWithMesh>()->group.Reset(o.child(0)); },
       [](render::MeshRenderer&, Object& o) { return o.child(0)->activeSelf(); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    Object* o = Create("Look");
    // Created before the look is added, because the third row takes child 0 as its group at that
    // moment.
    Create("Dressing", o);
    auto* first = o->AddComponent<render::MeshRenderer>();
    row.add(*o);
    Steps(1);
    EXPECT_TRUE(row.drives(*first, *o));
    // The first renderer must not be used after this line, since it is destroyed at the end of the
    // next step. The second step then runs the look with no renderer at all.
    o->RemoveComponent(first);
    Steps(2);  // removed at the end of the first; no renderer in the second
    auto* second = o->AddComponent<render::MeshRenderer>();
    Steps(1);
    EXPECT_TRUE(row.drives(*second, *o));
    Steps(1);
  }
  // The objects of all three rows share the name Look and the world is not reset between rows, so
  // this one count covers every pass.
  EXPECT_EQ(engine::Log::Count("Update on \"Look\""), 0);  // no hook failed
}

TEST_F(HazardLooksTest, TheMinesBlastFlashesFlingsDebrisAndSmokesAndLowQualityKeepsFireAndSmoke) {
  struct Row {
    render::Quality quality;
    bool extras;  // the flash and the debris play
  };
  for (const Row r :
       {Row{render::Quality::High, true}, Row{render::Quality::Medium, true}, Row{render::Quality::Low, false}}) {
    SCOPED_TRACE(render::QualityName(r.quality));
    TearDown();
    SetUp();
    // Set after the fixture is rebuilt and before the blast is switched on, so that the particle
    // systems start under the quality being tested.
    render::SetCurrentQuality(r.quality);
    Object* mine = Load("prefabs/props/Mine.json");
    ASSERT_TRUE(mine);
    Object* boom = mine->Find("Boom");
    ASSERT_TRUE(boom);
    boom->SetActive(true);  // what the mine does when it goes off
    const auto count = [&](const char* part) {
      return boom->Find(part)->GetComponent<render::ParticleSystem>()->particleCount();
    };
    // No step runs between activation and these counts, so the particles have to appear as soon as
    // the object is switched on.
    EXPECT_GT(boom->GetComponent<render::ParticleSystem>()->particleCount(), 0) << "the fireball";
    EXPECT_GT(count("Smoke"), 0);
    EXPECT_EQ(count("Flash") > 0, r.extras);
    EXPECT_EQ(count("Debris") > 0, r.extras);
    Seconds(0.3f);
    EXPECT_EQ(count("Flash"), 0) << "a flash is gone in a blink";
    EXPECT_GT(count("Smoke"), 0) << "the smoke stays";
    // On low quality there is no debris, and the check for a non-empty list would fail.
    if (r.extras) {
      const auto& chunks = boom->Find("Debris")->GetComponent<render::ParticleSystem>()->particles();
      ASSERT_FALSE(chunks.empty());
      EXPECT_LT(chunks.front().velocity.y, boom->Find("Debris")->GetComponent<render::ParticleSystem>()->startSpeed)
          << "debris falls back";
    }
  }
  // The quality is a global setting and not part of the loaded scene, so high is put back for the
  // tests that run afterwards.
  render::SetCurrentQuality(render::Quality::High);
}

TEST_F(HazardLooksTest, SpikesStandOnTheSpikeBedInMetres) {
  Object* bed = Load("prefabs/props/SpikeBed.json");
  ASSERT_NE(bed, nullptr);
  auto* field = bed->GetComponent<SpikeField>();
  ASSERT_NE(field, nullptr);
  ASSERT_EQ(field->spikes().size(), std::size_t(field->columns * field->rows));
  // The plate's collider is the only one on the bed, so the look of the spikes can change without
  // altering what bodies hit.
  EXPECT_EQ(bed->GetComponents<physics::Collider>().size(), 1u);
  const engine::Bounds plate = bed->GetComponent<physics::Collider>()->bounds();
  for (Object* s : field->spikes()) {
    ExpectNoCollider(s);
    // These are world bounds, so the bed's own scale is already included and the height and width
    // can be compared directly in metres. The checks below use the edges of the cone, not its
    // centre, so no spike may hang over the rim of the plate.
    const engine::Bounds cone = s->GetComponent<render::MeshRenderer>()->bounds();
    EXPECT_NEAR(cone.min().y, plate.max().y, 1e-4f) << "standing on the plate";
    EXPECT_NEAR(cone.size().y, field->spikeHeight, 1e-4f);
    EXPECT_NEAR(cone.size().x, field->spikeWidth, 1e-4f);
    EXPECT_GE(cone.min().x, plate.min().x);
    EXPECT_LE(cone.max().x, plate.max().x);
    EXPECT_GE(cone.min().z, plate.min().z);
    EXPECT_LE(cone.max().z, plate.max().z);
  }
}

TEST_F(HazardLooksTest, EachBeltRunsTowardItsEndWallOnce) {
  // Two treadmills share the belt material; each must move at the belt speed, not twice it.
  Object* a = Load("prefabs/props/Treadmill.json");
  Object* b = Load("prefabs/props/Treadmill.json");
  ASSERT_TRUE(a && b);
  auto* scroll = a->Find("Belt")->GetComponent<TextureScroll>();
  ASSERT_NE(scroll, nullptr);
  for (Object* t : {a, b}) {
    ExpectNoCollider(t->Find("Roller"));
    ExpectNoCollider(t->Find("Rail"));
  }
  const int frames = 5;
  Steps(frames);
  // Five steps of the fixed delta at the belt's speed. If both scrolls moved the same offset, each
  // belt would show twice this value. The speed is read from the first belt and expected of both.
  const float moved = scroll->speed.x * engine::Time::kFixedDelta * float(frames);
  for (Object* t : {a, b}) {
    const auto* r = t->Find("Belt")->GetComponent<render::MeshRenderer>();
    EXPECT_NEAR(r->material->mainTextureOffset.x, moved, 1e-4f);
  }
  // The texture runs toward the end wall: a point of it moves to +x as the offset falls.
  EXPECT_GT(a->Find("EndWall")->localPosition().x, 0);
  // The sign matters together with the wall's side: the wall lies at positive x, so the offset has
  // to decrease.
  EXPECT_LT(scroll->speed.x, 0);
}

TEST_F(HazardLooksTest, BubblesSwellAndPopOnTheAcidSurface) {
  Object* pool = Load("prefabs/props/AcidPool.json");
  ASSERT_NE(pool, nullptr);
  auto* bubbles = pool->Find("SurfaceBubbles")->GetComponent<AcidBubbles>();
  ASSERT_NE(bubbles, nullptr);
  ASSERT_EQ(bubbles->bubbles().size(), std::size_t(bubbles->count));
  ExpectNoCollider(pool->Find("SurfaceBubbles"));
  ExpectNoCollider(pool->Find("AcidGlow"));
  Object* first = bubbles->bubbles().front();
  const Vec3 start = first->localPosition();
  float biggest = 0;
  bool popped = false;
  float last = first->localScale().x;
  // Runs for one whole life and five steps more, so the first bubble reaches its end within the
  // loop at whatever stage it starts.
  for (int i = 0; i < int(bubbles->life / engine::Time::kFixedDelta) + 5; ++i) {
    Steps(1);
    for (Object* o : bubbles->bubbles()) {
      const Vec3 p = o->localPosition();
      // The area is measured from the centre, so an area.x of 1 would allow x from -1 to 1. Its y
      // component limits z, since the surface lies flat.
      EXPECT_LE(std::abs(p.x), bubbles->area.x + 1e-4f);
      EXPECT_LE(std::abs(p.z), bubbles->area.y + 1e-4f);
      EXPECT_GE(p.y, 0);
      EXPECT_LE(p.y, bubbles->rise + 1e-4f);
    }
    const float size = first->localScale().x;
    biggest = std::max(biggest, size);
    // A bubble that pops starts again small, so a drop in size from one step to the next marks the
    // end of a life. The margin keeps rounding from counting as a pop.
    popped = popped || size < last - 1e-4f;
    last = size;
  }
  EXPECT_GT(biggest, bubbles->size * 0.9f);
  EXPECT_TRUE(popped);
  EXPECT_NE(first->localPosition().x, start.x) << "it comes back elsewhere";
}

}  // namespace
