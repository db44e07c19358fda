// The character and stage prefabs load, and a loaded character is wired into the
// drag and damage rules: every bone watched, the neck fatal, the model found.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/engine/Object.h"
#include "platform/engine/SceneData.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Rigidbody.h"
#include "platform/puppet/PuppetBuilder.h"
#include "platform/puppet/PuppetController.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "props/MineDestroy.h"
#include "ragdoll/CollisionCheckPuppet.h"
#include "ragdoll/DragHandler.h"
#include "support/RagdollFixture.h"

namespace {

class PrefabsTest : public testing_support::RagdollFixture {};

TEST_F(PrefabsTest, EveryCharacterIsAWatchedPuppet) {
  Manager();
  for (int i = 0; i < 6; ++i)
    for (std::string suffix : {"", "Pair"}) {
      std::string path = "prefabs/characters/Character" + std::to_string(i) + suffix + ".json";
      SCOPED_TRACE(path);
      auto result = engine::SceneData::InstantiateChecked(path);
      ASSERT_TRUE(result.ok()) << (result.errors.empty() ? "" : result.errors.front());
      engine::Object* root = result.roots.front();
      auto* handler = root->GetComponentInChildren<DragHandler>();
      ASSERT_NE(handler, nullptr);
      EXPECT_TRUE(handler->animatedSkin) << "the model is found after the build";
      EXPECT_TRUE(handler->bodyPosition);
      EXPECT_EQ(handler->isThereTwoCharacter, suffix == "Pair");
      auto builders = root->GetComponentsInChildren<puppet::PuppetBuilder>();
      ASSERT_EQ(builders.size(), suffix == "Pair" ? 2u : 1u);
      for (std::size_t b = 0; b < builders.size(); ++b) {
        ASSERT_TRUE(builders[b]->built());
        for (engine::Object* bone : builders[b]->Bones()) {
          auto* watcher = bone->GetComponent<CollisionCheckPuppet>();
          ASSERT_NE(watcher, nullptr) << bone->name();
          EXPECT_EQ(watcher->dragHandler.get(), handler) << bone->name();
          EXPECT_EQ(watcher->RagdollNo, int(b));
          EXPECT_EQ(watcher->isJointBroke, bone->name() == "head");
        }
      }
      E().Destroy(root);
      Steps(1);
    }
}

// The kit scene's characters are the carousel's six: each kit body (player and
// second-player prefab) wears the clothes and extras (hats, beard, glasses,
// tie, pads, shorts, sleeves) of the gameplay character of its index, with
// hands, shoes and a face on smooth parts rather than bare boxes.
TEST_F(PrefabsTest, EachKitCharacterWearsItsCarouselCharactersClothes) {
  auto colourOf = [](engine::Object* limb, const char* part) -> engine::Color {
    engine::Object* o = limb ? limb->Find(part) : nullptr;
    auto* r = o ? o->GetComponent<render::MeshRenderer>() : nullptr;
    EXPECT_TRUE(r && r->material) << (limb ? limb->name() : "?") << "/" << part;
    return r && r->material ? r->material->color : engine::Color{};
  };
  auto same = [](engine::Color a, engine::Color b) {
    return std::fabs(a.r - b.r) < 1e-3f && std::fabs(a.g - b.g) < 1e-3f && std::fabs(a.b - b.b) < 1e-3f;
  };
  for (int i = 0; i < 6; ++i) {
    auto look = engine::SceneData::InstantiateChecked("prefabs/characters/Character" + std::to_string(i) + ".json");
    ASSERT_TRUE(look.ok());
    auto* builder = look.roots.front()->GetComponentInChildren<puppet::PuppetBuilder>();
    ASSERT_NE(builder, nullptr);
    for (std::string suffix : {"", "B"}) {
      const std::string path = "prefabs/kitcharacters/KitCharacter" + std::to_string(i) + suffix + ".json";
      SCOPED_TRACE(path);
      auto kit = engine::SceneData::InstantiateChecked(path);
      ASSERT_TRUE(kit.ok()) << (kit.errors.empty() ? "" : kit.errors.front());
      engine::Object* root = kit.roots.front();
      engine::Object* hips = root->Find("Hips");
      ASSERT_NE(hips, nullptr);
      engine::Object* torso = hips->Find("Torso");
      engine::Object* head = torso ? torso->Find("Head") : nullptr;
      engine::Object* arm = torso ? torso->Find("ArmL") : nullptr;
      engine::Object* leg = hips->Find("LegR");
      EXPECT_TRUE(same(colourOf(torso, "Look"), builder->color)) << "shirt";
      EXPECT_TRUE(same(colourOf(arm, "Look"), builder->color)) << "sleeve";
      EXPECT_TRUE(same(colourOf(leg, "Look"), builder->pantsColor)) << "trousers";
      EXPECT_TRUE(same(colourOf(head, "Look"), builder->skinColor)) << "face";
      EXPECT_TRUE(same(colourOf(arm, "Hand"), builder->skinColor)) << "hand";
      EXPECT_TRUE(same(colourOf(leg, "Shoe"), builder->shoeColor)) << "shoe";
      ASSERT_NE(head, nullptr);
      EXPECT_EQ(head->Find("Hair") != nullptr, builder->hair != "none");
      int eyes = 0;
      for (engine::Object* c : head->children()) eyes += c->name() == "Eye";
      EXPECT_EQ(eyes, 2);
      EXPECT_NE(head->Find("Look")->GetComponent<render::MeshRenderer>()->mesh, render::PrimitiveType::Box)
          << "a rounded head, not a box";

      // The extras its gameplay character wears, each on its limb, and no other.
      const auto wears = [&](const char* extra) {
        return std::find(builder->extras.begin(), builder->extras.end(), extra) != builder->extras.end();
      };
      const struct {
        const char* extra;
        engine::Object* limb;
        const char* piece;
        bool shownWithout;  // the piece shows when the extra is not worn
      } extras[] = {
          {"cap", head, "Cap", false},     {"beanie", head, "Beanie", false}, {"horns", head, "Horn", false},
          {"beard", head, "Beard", false}, {"glasses", head, "Lens", false},  {"tie", torso, "Tie", false},
          {"pads", arm, "Pad", false},     {"shorts", leg, "Shin", false},    {"sleeves", arm, "Forearm", true},
      };
      for (const auto& e : extras) {
        ASSERT_NE(e.limb, nullptr);
        EXPECT_EQ(e.limb->Find(e.piece) != nullptr, wears(e.extra) != e.shownWithout) << e.extra;
      }
      EXPECT_EQ(head->Find("Tuft") != nullptr, builder->hair == "messy");
      EXPECT_EQ(head->Find("HairBack") != nullptr, builder->hair == "long");
      // What is drawn never collides: the limbs keep only their own boxes.
      for (physics::Collider* c : root->GetComponentsInChildren<physics::Collider>())
        EXPECT_NE(c->object().GetComponent<physics::Rigidbody>(), nullptr) << c->object().name() << " collides";
      E().Destroy(root);
    }
    E().Destroy(look.roots.front());
    Steps(1);
  }
}

// The death effect is placed at the body where it died, not where the character
// was spawned: it follows the pelvis, which exists only once the puppet is built.
TEST_F(PrefabsTest, TheDeathEffectFollowsTheFallenBody) {
  Manager(2);
  for (std::string path : {"prefabs/characters/Character0.json", "prefabs/characters/Character0Pair.json"}) {
    SCOPED_TRACE(path);
    auto result = engine::SceneData::InstantiateChecked(path);
    ASSERT_TRUE(result.ok()) << (result.errors.empty() ? "" : result.errors.front());
    engine::Object* root = result.roots.front();
    root->SetPosition({3, 0, 0});
    auto* handler = root->GetComponentInChildren<DragHandler>();
    ASSERT_NE(handler, nullptr);
    engine::Object* effect = handler->explosion.get();
    ASSERT_NE(effect, nullptr);
    const engine::Vec3 spawnedAt = effect->position();
    handler->KillPuppet();
    ASSERT_TRUE(effect->activeInHierarchy());
    // No floor here: the limp body falls well away from the spawn point.
    Seconds(1.0f);
    engine::Object* pelvis = handler->bodyPosition.get();
    ASSERT_NE(pelvis, nullptr);
    EXPECT_LT(pelvis->position().y, spawnedAt.y - 2);
    EXPECT_NEAR(effect->position().x, pelvis->position().x, 1e-4);
    EXPECT_NEAR(effect->position().y, pelvis->position().y, 1e-4);
    E().Destroy(root);
    Steps(1);
  }
}

TEST_F(PrefabsTest, EveryStageAndPropLoads) {
  const std::string root = engine::SceneData::AssetsRoot();
  int files = 0;
  for (const char* folder : {"prefabs/stages", "prefabs/props"})
    for (auto& entry : std::filesystem::directory_iterator(root + "/" + folder)) {
      std::string rel = std::string(folder) + "/" + entry.path().filename().string();
      SCOPED_TRACE(rel);
      auto result = engine::SceneData::InstantiateChecked(rel);
      EXPECT_TRUE(result.ok()) << (result.errors.empty() ? "" : result.errors.front());
      for (engine::Object* o : result.roots) E().Destroy(o);
      Steps(1);
      ++files;
    }
  EXPECT_GE(files, 8 + 8);
}

}  // namespace

namespace {

// A mine or a pickable prop whose centre lies inside another solid (the ground,
// a wall) can never be touched: a stage with one is not winnable as laid out.
TEST_F(PrefabsTest, NoStagePropIsBuriedInAnotherSolid) {
  const int hitLayer = physics::Layers::NameToLayer("HitObject");
  const int dragLayer = physics::Layers::NameToLayer("DragOnly");
  const std::string root = engine::SceneData::AssetsRoot();
  int checked = 0;
  for (auto& entry : std::filesystem::directory_iterator(root + "/prefabs/stages")) {
    std::string rel = "prefabs/stages/" + entry.path().filename().string();
    SCOPED_TRACE(rel);
    auto result = engine::SceneData::InstantiateChecked(rel);
    ASSERT_TRUE(result.ok()) << (result.errors.empty() ? "" : result.errors.front());
    Steps(1);
    std::vector<physics::Collider*> solids;
    for (engine::Object* o : result.roots)
      for (physics::Collider* c : o->GetComponentsInChildren<physics::Collider>())
        if (!c->isTrigger) solids.push_back(c);
    for (physics::Collider* prop : solids) {
      engine::Object& o = prop->object();
      if (!o.GetComponent<MineDestroy>() && o.layer() != hitLayer && o.layer() != dragLayer) continue;
      ++checked;
      const engine::Vec3 centre = prop->bounds().center;
      for (physics::Collider* other : solids) {
        if (other == prop || &other->object() == &o) continue;
        EXPECT_FALSE(other->bounds().Contains(centre)) << o.name() << " lies inside " << other->object().name();
      }
    }
    for (engine::Object* o : result.roots) E().Destroy(o);
    Steps(1);
  }
  EXPECT_GE(checked, 8) << "every stage has a mine or a pickable prop";
}

}  // namespace

namespace {

// The kit scene's stages build their own props (hooks, ropes, balloons, beams,
// platforms, ledges, spinners, gates) around a box collider: each is drawn as
// what it is, in several smooth parts, never as one bare box the size of its
// collider, and none of the drawn parts collides.
TEST_F(PrefabsTest, TheKitStagesOwnPropsAreDrawnAsWhatTheyAre) {
  const std::string root = engine::SceneData::AssetsRoot();
  int props = 0;
  for (auto& entry : std::filesystem::directory_iterator(root + "/prefabs/kitstages")) {
    const std::string rel = "prefabs/kitstages/" + entry.path().filename().string();
    SCOPED_TRACE(rel);
    auto result = engine::SceneData::InstantiateChecked(rel);
    ASSERT_TRUE(result.ok()) << (result.errors.empty() ? "" : result.errors.front());
    for (engine::Object* stage : result.roots)
      for (engine::Object* prop : stage->children()) {
        engine::Object* look = prop->Find("Look");
        if (!look || !prop->GetComponent<physics::Collider>()) continue;  // a shared prop, or no body
        ++props;
        SCOPED_TRACE(prop->name());
        int parts = 0;
        for (engine::Object* part : prop->children()) {
          if (!part->GetComponent<render::MeshRenderer>()) continue;
          ++parts;
          EXPECT_EQ(part->GetComponentInChildren<physics::Collider>(), nullptr) << part->name() << " collides";
        }
        EXPECT_GE(parts, 2) << "a bare box";
      }
    for (engine::Object* o : result.roots) E().Destroy(o);
    Steps(1);
  }
  EXPECT_GE(props, 10) << "the kit stages carry their own props";
}

}  // namespace
