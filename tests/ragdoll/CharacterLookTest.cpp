// The six characters as the game loads them: dressed in their own look, with
// every visible piece on the bone it belongs to, and bodies, colliders and
// joints exactly as the skeleton gives them, whatever they wear.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/SceneData.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/ConfigurableJoint.h"
#include "platform/physics/Rigidbody.h"
#include "platform/puppet/PuppetBuilder.h"
#include "platform/puppet/SkeletonLoader.h"
#include "platform/render/MeshRenderer.h"
#include "support/RagdollFixture.h"

namespace {

using engine::Object;
using engine::Vec3;

// Checks built puppets against two references: the skeleton description for the physics, and the
// builder's own colours for the look. The first test loads every character file, single and pair,
// and walks each PuppetBuilder inside, bone by bone. Signature turns a look into text, and one map
// kept across all the files ties each text to a character number. The second test builds a puppet
// without a file, to see how unknown style names are handled.
class CharacterLookTest : public testing_support::RagdollFixture {
 protected:
  void SetUp() override {
    RagdollFixture::SetUp();
    Manager();
  }
  // Returns null after recording a failure, so callers must check the result. EXPECT is used
  // because ASSERT cannot return from a function that yields a value. Only the first root is
  // handed back.
  Object* Load(const std::string& path) {
    auto result = engine::SceneData::InstantiateChecked(path);
    EXPECT_TRUE(result.ok()) << (result.errors.empty() ? "" : result.errors.front());
    return result.ok() ? result.roots.front() : nullptr;
  }
  static void ExpectNear(Vec3 a, Vec3 b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
  }
  // What tells a character apart: its pieces and their colours (not its size).
  static std::string Signature(const puppet::PuppetBuilder& p) {
    // Sorted, so the order of bones and children does not affect the text, while equal entries are
    // kept, so a piece drawn twice differs from one drawn once.
    std::multiset<std::string> parts;
    for (Object* bone : p.Bones())
      for (Object* c : bone->children()) {
        auto* r = c->GetComponent<render::MeshRenderer>();
        // Child bones are children too; those without a renderer of their own add nothing to the
        // look.
        if (!r) continue;
        const engine::Color k = r->sharedMaterial()->color;
        std::ostringstream s;
        s << bone->name() << "/" << c->name() << " " << k.r << "," << k.g << "," << k.b;
        parts.insert(s.str());
      }
    std::string out;
    for (const auto& s : parts) out += s + "\n";
    return out;
  }
};

TEST_F(CharacterLookTest, EveryCharacterWearsItsLookOverTheSkeletonsOwnBodies) {
  auto sk = puppet::SkeletonLoader::Load("humanoid");
  ASSERT_TRUE(sk.ok) << sk.error;
  std::map<std::string, int> seen;  // look signature -> character
  for (int i = 0; i < 6; ++i)
    for (std::string suffix : {"", "Pair"}) {
      // Gives, for example, Character0.json and Character0Pair.json, twelve files in all.
      const std::string path = "prefabs/characters/Character" + std::to_string(i) + suffix + ".json";
      SCOPED_TRACE(path);
      Object* root = Load(path);
      ASSERT_NE(root, nullptr);
      for (puppet::PuppetBuilder* p : root->GetComponentsInChildren<puppet::PuppetBuilder>()) {
        ASSERT_TRUE(p->built());
        // Applies to lengths only: a radius of 0.1 at scale 0.9 must come out as 0.09, while
        // masses and joint angles are compared unscaled.
        const float s = p->buildScale;
        for (const puppet::BoneDescription& d : sk.skeleton.bones) {
          SCOPED_TRACE(d.name);
          Object* bone = p->Bone(d.name);
          ASSERT_NE(bone, nullptr);
          // The body: mass, collider and joint as the skeleton says, at the character's scale.
          EXPECT_FLOAT_EQ(bone->GetComponent<physics::Rigidbody>()->mass, d.mass);
          // Looks for the base type, so a second collider of any shape on the bone fails here.
          EXPECT_EQ(bone->GetComponents<physics::Collider>().size(), 1u);
          if (d.shape == puppet::BoneShape::Box) {
            auto* c = bone->GetComponent<physics::BoxCollider>();
            ASSERT_NE(c, nullptr);
            ExpectNear(c->size, d.size * s, "box size");
            ExpectNear(c->center, d.center * s, "box centre");
          } else {
            auto* c = bone->GetComponent<physics::CapsuleCollider>();
            ASSERT_NE(c, nullptr);
            EXPECT_NEAR(c->radius, d.radius * s, 1e-5f);
            EXPECT_NEAR(c->height, d.height * s, 1e-5f);
            EXPECT_EQ(c->direction, d.direction);
            ExpectNear(c->center, d.center * s, "capsule centre");
          }
          // Not every bone has to carry a joint, so the limits are compared only where there is
          // one.
          if (auto* j = bone->GetComponent<physics::ConfigurableJoint>()) {
            EXPECT_FLOAT_EQ(j->lowAngularXLimit.limit, d.joint.lowX);
            EXPECT_FLOAT_EQ(j->highAngularXLimit.limit, d.joint.highX);
            EXPECT_FLOAT_EQ(j->angularYLimit.limit, d.joint.limitY);
            EXPECT_FLOAT_EQ(j->angularZLimit.limit, d.joint.limitZ);
          }
          // The look: one main piece, and no piece that collides or has a body.
          int visuals = 0;
          for (Object* c : bone->children()) {
            // Compares the object and not just the name, so a visible piece that happens to share
            // a bone's name is still checked.
            if (p->Bone(c->name()) == c) continue;  // a child bone
            EXPECT_NE(c->GetComponent<render::MeshRenderer>(), nullptr) << c->name();
            // The true argument includes inactive objects, so a hidden collider under a piece is
            // found as well.
            EXPECT_TRUE(c->GetComponentsInChildren<physics::Collider>(true).empty()) << c->name();
            EXPECT_EQ(c->GetComponentInChildren<physics::Rigidbody>(true), nullptr) << c->name();
            visuals += c->name() == "Visual";
          }
          EXPECT_EQ(visuals, 1);
        }
        // The face is on the head, on the side the camera sees (it looks along +z).
        Object* head = p->Bone("head");
        const Vec3 headCentre = head->Find("Visual")->position();
        // The drawn head is enlarged by headScale on top of the build scale, whereas the collider
        // checked above uses the build scale alone.
        const float headRadius = sk.skeleton.bones[std::size_t(sk.skeleton.Find("head"))].radius * s * p->headScale;
        for (const char* part : {"Eye L", "Eye R", "Pupil L", "Pupil R", "Nose", "Mouth"}) {
          Object* piece = head->Find(part);
          ASSERT_NE(piece, nullptr) << part;
          // The camera looks along +z, so the face lies at smaller z. With a head radius of 0.1, a
          // piece must sit more than 0.05 in front of the centre and less than 0.14 away from it.
          EXPECT_LT(piece->position().z, headCentre.z - 0.5f * headRadius) << part;
          EXPECT_LT((piece->position() - headCentre).Length(), 1.4f * headRadius) << part;
        }
        EXPECT_LT(head->Find("Eye L")->position().x, head->Find("Eye R")->position().x);
        EXPECT_EQ(head->Find("Visual")->GetComponent<render::MeshRenderer>()->sharedMaterial()->color, p->skinColor);
        EXPECT_EQ(p->Bone("chest")->Find("Visual")->GetComponent<render::MeshRenderer>()->sharedMaterial()->color,
                  p->color);
        EXPECT_EQ(p->Bone("footL")->Find("Visual")->GetComponent<render::MeshRenderer>()->sharedMaterial()->color,
                  p->shoeColor);
        // No two characters look alike; the pair's puppets look like the single one.
        const std::string sig = Signature(*p);
        // An existing entry is not replaced: emplace returns the character that first had this
        // look, which must be the current one.
        auto [it, fresh] = seen.emplace(sig, i);
        if (!fresh) {
          EXPECT_EQ(it->second, i) << "looks like character " << it->second;
        }
      }
      E().Destroy(root);
      Steps(1);
    }
  // Also catches a pair that looks different from its single character: that look would be new,
  // pass the check above and raise the count past six.
  EXPECT_EQ(seen.size(), 6u);
}

TEST_F(CharacterLookTest, UnknownStyleNamesAreLoggedOnceAndDrawnAsTheDefault) {
  Object* o = Create("Odd");
  // Kept inactive while the component is added, so the puppet is built on activation, with the
  // style names already set.
  o->SetActive(false);
  auto* b = o->AddComponent<puppet::PuppetBuilder>();
  b->hair = "afro";
  b->extras = {"cape", "cap"};
  o->SetActive(true);
  ASSERT_TRUE(b->built());
  // Two names are wrong but the object's prefix may appear only once, so they must not each be
  // reported under it.
  EXPECT_EQ(engine::Log::Count("PuppetBuilder on \"Odd\""), 1);
  EXPECT_EQ(engine::Log::Count("hair \"afro\""), 1);
  EXPECT_EQ(engine::Log::Count("extra \"cape\""), 1);
  Object* head = b->Bone("head");
  EXPECT_NE(head->Find("Hair"), nullptr);  // the default short hair
  EXPECT_NE(head->Find("Cap"), nullptr);   // the known extra is kept
  // The face must still be built when style names are unknown.
  EXPECT_NE(head->Find("Eye L"), nullptr);
}

}  // namespace
