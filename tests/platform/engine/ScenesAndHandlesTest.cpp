// Scene loads: survivors are kept, everything else is destroyed and its handles read empty.
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "support/EngineFixture.h"

namespace {

// Drives scene loads and object lifetime through an engine fixture, one frame at a time. Scene
// builders are registered by name in the setup and run when a test loads that name; the switch
// takes effect in the next frame, so checks on the new scene come after a Frames call. Objects
// that must be examined after their destruction are held in Ref handles, which then read empty.
// Marker publishes itself in a static handle shared by the tests, and a later Marker takes it over
// only once that handle is empty.
class Marker : public engine::Component {
 public:
  static inline engine::Ref<Marker> Instance;
  int destroyed = 0;
  void Awake() override {
    if (!Instance) Instance = this;
  }
};

class ScenesTest : public testing_support::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    engine::Engine::RegisterScene("First", [](engine::Scene& s) {
      auto* keeper = s.CreateObject("Keeper");
      keeper->AddComponent<Marker>();
      // Moves Keeper to the persistent scene, so only Stage and its Child go with the next load.
      s.engine().DontDestroyOnLoad(keeper);
      s.CreateObject("Stage");
      s.CreateObject("Child", s.Find("Stage"));
    });
    engine::Engine::RegisterScene("Second", [](engine::Scene& s) { s.CreateObject("Fresh")->AddComponent<Marker>(); });
  }
};

}  // namespace

TEST_F(ScenesTest, LoadKeepsSurvivorsAndEmptiesHandlesToTheRest) {
  auto op = E().LoadSceneAsync("First");
  EXPECT_FALSE(op->isDone()) << "the switch happens in the next frame";
  Frames(1);
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(E().activeSceneName(), "First");
  engine::Ref<engine::Object> stage = E().activeScene().Find("Stage");
  engine::Ref<engine::Object> child = E().activeScene().Find("Stage/Child");
  // Copied before the second load, so the later comparison can tell whether Fresh's Marker
  // replaced Keeper's.
  engine::Ref<Marker> first = Marker::Instance;
  ASSERT_TRUE(stage && child && first);

  E().LoadSceneAsync("Second");
  Frames(1);
  EXPECT_EQ(E().activeSceneName(), "Second");
  EXPECT_FALSE(stage);
  EXPECT_FALSE(child);
  EXPECT_TRUE(first) << "the survivor's component lives on";
  EXPECT_EQ(Marker::Instance, first) << "the new scene's Marker does not replace the published one";
  EXPECT_NE(E().persistentScene().Find("Keeper"), nullptr);
  EXPECT_NE(E().activeScene().Find("Fresh"), nullptr);
}

// Unloading a scene frees all of it at once, including what its OnDestroy hooks
// add to it while it goes (a child under a dying object); what a hook destroys
// elsewhere goes in the same frame, and the engine lists only what is left.
TEST_F(ScenesTest, AnUnloadFreesWhatItsHooksAddAndWhatTheyDestroyElsewhere) {
  struct Leaving : engine::Component {
    engine::Ref<engine::Object> parent, elsewhere;
    engine::Ref<engine::Object>* added = nullptr;
    void OnDestroy() override {
      *added = engine().CreateObject("Late", parent.get());
      (*added)->AddComponent<Marker>();
      // The load itself would spare this object, since it lives in the persistent scene; only this
      // call makes keptRef read empty.
      engine().Destroy(elsewhere.get());
    }
  };
  engine::Ref<engine::Object> late;
  // The builder holds a reference to a local, so "Leaving" may be loaded only while this test body
  // runs.
  engine::Engine::RegisterScene("Leaving", [&late](engine::Scene& s) {
    auto* stage = s.CreateObject("Stage");
    auto* leaving = s.CreateObject("Child", stage)->AddComponent<Leaving>();
    leaving->parent = stage;
    leaving->elsewhere = s.engine().persistentScene().Find("Kept");
    leaving->added = &late;
    s.CreateObject("Other")->AddComponent<Marker>();
  });
  // Must be persistent before the load, because the builder looks it up there.
  engine::Object* kept = E().CreateObject("Kept");
  kept->AddComponent<Marker>();
  E().DontDestroyOnLoad(kept);
  engine::Ref<engine::Object> keptRef = kept;
  E().LoadSceneAsync("Leaving");
  Frames(1);
  engine::Ref<engine::Object> stage = E().activeScene().Find("Stage");
  engine::Ref<engine::Object> other = E().activeScene().Find("Other");
  ASSERT_TRUE(stage && other);
  // One Marker on Kept and one on Other.
  EXPECT_EQ(E().ActiveComponents<Marker>().size(), 2u);

  E().LoadSceneAsync("Second");
  Frames(1);
  EXPECT_TRUE(late.expired()) << "the hook ran and what it added went with the scene";
  EXPECT_FALSE(stage || other || keptRef);
  EXPECT_EQ(E().activeScene().objectCount(), 1u);
  EXPECT_EQ(E().persistentScene().objectCount(), 0u);
  Frames(1);
  const auto listed = E().ActiveComponents<Marker>();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]->object().name(), "Fresh");
}

TEST_F(ScenesTest, UnknownSceneIsLoggedAndNeverCompletes) {
  auto op = E().LoadSceneAsync("Nowhere");
  // A known scene completes after one frame; the second gives a late completion a chance to show.
  Frames(2);
  EXPECT_FALSE(op->isDone());
  EXPECT_TRUE(engine::Log::Contains("no scene named \"Nowhere\""));
}

TEST_F(ScenesTest, DelayedDestroyAndHierarchyLookups) {
  auto* root = Create("Root");
  auto* a = Create("A", root);
  auto* b = Create("B", root);
  EXPECT_EQ(root->childCount(), 2);
  EXPECT_EQ(root->child(1), b);
  EXPECT_EQ(root->child(2), nullptr);
  EXPECT_TRUE(engine::Log::Contains("has no child 2"));
  // A's world x becomes 1 + 2 * 1 = 3: the root's position plus its scale times A's local
  // position.
  root->SetPosition({1, 0, 0});
  root->SetLocalScale({2, 2, 2});
  a->SetLocalPosition({1, 0, 0});
  EXPECT_NEAR(a->position().x, 3.0f, 1e-6);
  // Keeping the world placement moves the root's scale into A's own, hence local scale 2.
  a->SetParent(nullptr, true);
  EXPECT_NEAR(a->position().x, 3.0f, 1e-6) << "world placement kept";
  EXPECT_NEAR(a->localScale().x, 2.0f, 1e-6);
  // B's local position is still zero, so under A it lands on A's x of 3.
  b->SetParent(a, false);
  EXPECT_NEAR(b->position().x, 3.0f, 1e-6) << "local placement kept";

  engine::Ref<engine::Object> ra = a;
  E().Destroy(a, 0.5f);
  // The checks fall at about 0.4 s and 0.6 s, either side of the 0.5 s delay.
  Seconds(0.4f);
  EXPECT_TRUE(ra);
  Seconds(0.2f);
  EXPECT_FALSE(ra);
}
