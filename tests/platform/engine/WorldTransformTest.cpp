// World transforms are kept between reads: after any mix of moves, scale
// changes and re-parenting, with reads in between or not, every object's world
// position, rotation, scale and matrix must be bit for bit what a fresh walk up
// its hierarchy gives, and its transform version must change exactly when it or
// an ancestor moved.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "support/EngineFixture.h"

namespace {

using engine::Mat4;
using engine::Object;
using engine::Quat;
using engine::Vec3;

// The world values worked out from the local ones alone, in the same order of
// operations as the walk up the hierarchy.
Vec3 FreshPosition(const Object& o) {
  Vec3 p = o.localPosition();
  for (const Object* a = o.parent(); a; a = a->parent())
    p = a->localPosition() + a->localRotation() * engine::Scale(a->localScale(), p);
  return p;
}

Quat FreshRotation(const Object& o) {
  Quat r = o.localRotation();
  for (const Object* a = o.parent(); a; a = a->parent()) r = a->localRotation() * r;
  return r;
}

Vec3 FreshScale(const Object& o) {
  Vec3 s = o.localScale();
  for (const Object* a = o.parent(); a; a = a->parent()) s = engine::Scale(a->localScale(), s);
  return s;
}

Mat4 FreshMatrix(const Object& o) {
  Mat4 m = Mat4::TRS(o.localPosition(), o.localRotation(), o.localScale());
  for (const Object* a = o.parent(); a; a = a->parent())
    m = Mat4::TRS(a->localPosition(), a->localRotation(), a->localScale()) * m;
  return m;
}

using engine::SameBits;

class WorldTransformTest : public testing_support::EngineFixture {
 public:
  // root ─ arm ─ forearm ─ hand ─ finger
  //      └ leg ─ foot
  // other (a second root)
  void SetUp() override {
    EngineFixture::SetUp();
    root = Create("root");
    arm = Create("arm", root);
    forearm = Create("forearm", arm);
    hand = Create("hand", forearm);
    finger = Create("finger", hand);
    leg = Create("leg", root);
    foot = Create("foot", leg);
    other = Create("other");
    all = {root, arm, forearm, hand, finger, leg, foot, other};
    // Values whose products round, so a different order of operations shows.
    float k = 0.1f;
    for (Object* o : all) {
      o->SetLocalPosition({0.3f + k, -1.7f * k, 2.9f - k});
      o->SetLocalRotation(Quat::Euler(17.3f + 40 * k, -33.1f * k, 71.9f - 20 * k));
      o->SetLocalScale({1.1f + k, 0.7f + k, 1.3f - k / 2});
      k += 0.13f;
    }
  }

  void ExpectFresh(const std::string& when) { ExpectFresh(when, all); }
  void ExpectFresh(const std::string& when, const std::vector<Object*>& objects) {
    for (Object* o : objects) {
      SCOPED_TRACE(when + ", " + o->name());
      EXPECT_TRUE(SameBits(o->position(), FreshPosition(*o)));
      EXPECT_TRUE(SameBits(o->rotation(), FreshRotation(*o)));
      EXPECT_TRUE(SameBits(o->lossyScale(), FreshScale(*o)));
      Mat4 m = o->localToWorld();
      Mat4 f = FreshMatrix(*o);
      EXPECT_TRUE(SameBits(m.m, f.m));
      // What reads the world values through them.
      EXPECT_TRUE(SameBits(o->forward(), FreshRotation(*o) * Vec3::Forward()));
    }
  }

  std::map<Object*, std::uint64_t> Versions() {
    std::map<Object*, std::uint64_t> v;
    for (Object* o : all) v[o] = o->transformVersion();
    return v;
  }

  Object *root, *arm, *forearm, *hand, *finger, *leg, *foot, *other;
  std::vector<Object*> all;
};

struct Move {
  const char* name;
  // The objects moved (their subtrees' versions must change, nobody else's).
  std::function<std::vector<Object*>(WorldTransformTest&)> apply;
};

// Moves of every kind, on objects at every depth.
std::vector<Move> Moves() {
  using T = WorldTransformTest;
  return {
      {"root's local position",
       [](T& t) {
         t.root->SetLocalPosition({4.1f, -0.3f, 1.7f});
         return std::vector{t.root};
       }},
      {"forearm's local rotation",
       [](T& t) {
         t.forearm->SetLocalRotation(Quat::Euler(12.5f, 99.1f, -3.3f));
         return std::vector{t.forearm};
       }},
      {"foot's local pose",
       [](T& t) {
         t.foot->SetLocalPositionAndRotation({0.5f, 0.25f, -1.5f}, Quat::Euler(9.9f, -8.8f, 7.7f));
         return std::vector{t.foot};
       }},
      {"arm's local scale",
       [](T& t) {
         t.arm->SetLocalScale({0.9f, 1.7f, 0.3f});
         return std::vector{t.arm};
       }},
      {"hand's world position",
       [](T& t) {
         t.hand->SetPosition({-2.2f, 5.5f, 0.9f});
         return std::vector{t.hand};
       }},
      {"finger's world rotation",
       [](T& t) {
         t.finger->SetRotation(Quat::Euler(-45.7f, 13.3f, 88.8f));
         return std::vector{t.finger};
       }},
      {"leg's world pose",
       [](T& t) {
         t.leg->SetPositionAndRotation({1, 2, 3}, Quat::Euler(5.5f, 6.6f, 7.7f));
         return std::vector{t.leg};
       }},
      {"foot rotated in world space",
       [](T& t) {
         t.foot->Rotate({3.3f, -7.1f, 22.2f}, engine::Space::World);
         return std::vector{t.foot};
       }},
      {"arm rotated about an axis",
       [](T& t) {
         t.arm->Rotate({1, 2, 3}, 31.4f);
         return std::vector{t.arm};
       }},
      {"forearm translated",
       [](T& t) {
         t.forearm->Translate({0.25f, -0.5f, 0.75f});
         return std::vector{t.forearm};
       }},
      {"root and finger both",
       [](T& t) {
         t.finger->SetLocalPosition({0.01f, 0.02f, 0.03f});
         t.root->SetLocalRotation(Quat::Euler(1.1f, 2.2f, 3.3f));
         return std::vector{t.root};
       }},
      {"hand moved to the other root, world pose kept",
       [](T& t) {
         t.hand->SetParent(t.other, true);
         return std::vector{t.hand};
       }},
      {"forearm moved under the leg, local values kept",
       [](T& t) {
         t.forearm->SetParent(t.leg, false);
         return std::vector{t.forearm};
       }},
      {"leg made a root",
       [](T& t) {
         t.leg->SetParent(nullptr);
         return std::vector{t.leg};
       }},
      {"other put under the foot",
       [](T& t) {
         t.other->SetParent(t.foot);
         return std::vector{t.other};
       }},
  };
}

// How the moves are read: every object read before each move (all kept), none
// read until the end (moves pile up on stale values), or only the deepest ones
// (the kept values of objects whose ancestors were never read).
enum class Reads { All, None, Leaves };

class WorldTransformReadsTest : public WorldTransformTest, public ::testing::WithParamInterface<Reads> {};

TEST_P(WorldTransformReadsTest, KeptValuesMatchAFreshWalkAfterEveryMove) {
  for (int pass = 0; pass < 2; ++pass)  // the second pass moves an already re-parented tree
    for (const Move& m : Moves()) {
      m.apply(*this);
      if (GetParam() == Reads::All) ExpectFresh(std::string("after ") + m.name);
      if (GetParam() == Reads::Leaves) ExpectFresh(std::string("after ") + m.name, {finger, foot});
    }
  ExpectFresh("at the end");
}

INSTANTIATE_TEST_SUITE_P(, WorldTransformReadsTest, ::testing::Values(Reads::All, Reads::None, Reads::Leaves),
                         [](const auto& p) {
                           return std::string(p.param == Reads::All    ? "ReadBeforeEachMove"
                                              : p.param == Reads::None ? "ReadOnlyAtTheEnd"
                                                                       : "ReadOnlyTheDeepest");
                         });

TEST_F(WorldTransformTest, VersionChangesExactlyForTheMovedSubtrees) {
  for (const Move& m : Moves()) {
    SCOPED_TRACE(m.name);
    auto before = Versions();
    std::vector<Object*> moved = m.apply(*this);
    auto after = Versions();
    std::set<Object*> expected;
    for (Object* o : all)
      for (Object* mv : moved)
        if (o == mv || o->IsChildOf(mv)) expected.insert(o);
    for (Object* o : all) {
      if (expected.count(o)) EXPECT_GT(after[o], before[o]) << o->name() << " or an ancestor moved";
      else EXPECT_EQ(after[o], before[o]) << o->name() << " did not move";
    }
    EXPECT_EQ(Versions(), after) << "reading again changes nothing";
  }
}

TEST_F(WorldTransformTest, AChildReadWhileItsParentWasStaleSeesTheParentsNextMove) {
  // The parent moves and is not read; the child is read (its kept values are
  // worked out through the stale parent); then the parent moves again.
  arm->SetLocalPosition({9, 9, 9});
  Vec3 first = hand->position();
  std::uint64_t v = hand->transformVersion();
  arm->SetLocalPosition({-9, 0, 9});
  EXPECT_FALSE(SameBits(hand->position(), first));
  EXPECT_GT(hand->transformVersion(), v);
  ExpectFresh("after the second move");
  // Likewise through a grandparent never read and a re-parenting of the middle.
  root->SetLocalRotation(Quat::Euler(0, 90, 0));
  (void)finger->rotation();
  forearm->SetParent(leg, false);
  root->SetLocalRotation(Quat::Euler(0, 45, 0));
  ExpectFresh("after the re-parenting");
}

}  // namespace
