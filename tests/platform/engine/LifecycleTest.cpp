// The lifecycle call order, recorded by a component that logs every hook.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "support/EngineFixture.h"

namespace {

std::vector<std::string> g_calls;
std::string g_nextLabel = "R";  // label of the next Recorder (Awake may run inside AddComponent)

class Recorder : public engine::Component {
 public:
  std::string label = g_nextLabel;
  void Awake() override { g_calls.push_back(label + ".Awake"); }
  void OnEnable() override { g_calls.push_back(label + ".OnEnable"); }
  void Start() override { g_calls.push_back(label + ".Start"); }
  void Update() override { g_calls.push_back(label + ".Update"); }
  void FixedUpdate() override { g_calls.push_back(label + ".FixedUpdate"); }
  void LateUpdate() override { g_calls.push_back(label + ".LateUpdate"); }
  void OnDisable() override { g_calls.push_back(label + ".OnDisable"); }
  void OnDestroy() override { g_calls.push_back(label + ".OnDestroy"); }
};

// Frame time of exactly one physics step, so each frame runs one FixedUpdate.
class LifecycleTest : public testing_support::EngineFixture {
 protected:
  engine::EngineConfig Config() override {
    engine::EngineConfig c;
    c.frameDelta = engine::Time::kFixedDelta;
    return c;
  }
  void SetUp() override {
    EngineFixture::SetUp();
    g_calls.clear();
  }

 public:
  Recorder* Add(engine::Object* o, const char* label) {
    g_nextLabel = label;
    return o->AddComponent<Recorder>();
  }
};

struct Scenario {
  const char* name;
  void (*run)(LifecycleTest&, engine::Engine&);
  std::vector<std::string> expected;
};

// Builds a scene "S" with parent P (recorder A) and child C (recorder B); the
// build batch defers activation until both exist, as a scene load does.
void BuildScene(engine::Engine& e, bool childActive) {
  engine::Engine::RegisterScene("S", [childActive](engine::Scene& s) {
    auto* p = s.CreateObject("P");
    auto* c = s.CreateObject("C", p);
    c->SetActive(childActive);
    p->AddComponent<Recorder>()->label = "A";
    c->AddComponent<Recorder>()->label = "B";
  });
  e.LoadSceneAsync("S");
}

}  // namespace

TEST_F(LifecycleTest, CallOrderPerScenario) {
  const Scenario scenarios[] = {
      {"active at load: parent first, Start before the first step and Update",
       [](LifecycleTest&, engine::Engine& e) {
         BuildScene(e, true);
         e.Frame();
       },
       {"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable", "A.Start", "B.Start", "A.FixedUpdate", "B.FixedUpdate",
        "A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate"}},
      {"inactive child is not created until activated; it starts the next frame",
       [](LifecycleTest&, engine::Engine& e) {
         BuildScene(e, false);
         e.Frame();
         g_calls.push_back("--");
         e.activeScene().Find("C")->SetActive(true);
         e.Frame();
       },
       {"A.Awake", "A.OnEnable", "A.Start", "A.FixedUpdate", "A.Update", "A.LateUpdate", "--", "B.Awake", "B.OnEnable",
        "B.Start", "A.FixedUpdate", "B.FixedUpdate", "A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate"}},
      {"deactivated and reactivated: no second Awake or Start, no ticks while inactive",
       [](LifecycleTest&, engine::Engine& e) {
         BuildScene(e, true);
         e.Frame();
         g_calls.clear();
         auto* p = e.activeScene().Find("P");
         p->SetActive(false);
         e.Frame();
         p->SetActive(true);
       },
       {"A.OnDisable", "B.OnDisable", "A.OnEnable", "B.OnEnable"}},
      {"moved under an inactive parent: no ticks there; moved back out: ticks again without a second Start",
       [](LifecycleTest& t, engine::Engine& e) {
         auto* hidden = e.CreateObject("Hidden");
         hidden->SetActive(false);
         auto* o = e.CreateObject("O");
         t.Add(o, "N");
         e.Frame();
         g_calls.clear();
         o->SetParent(hidden);
         e.Frame();
         g_calls.push_back("--");
         o->SetParent(nullptr);
         e.Frame();
       },
       {"N.OnDisable", "--", "N.OnEnable", "N.FixedUpdate", "N.Update", "N.LateUpdate"}},
      {"component added at run time: Awake and OnEnable at once, Start next frame",
       [](LifecycleTest& t, engine::Engine& e) {
         auto* o = e.CreateObject("O");
         t.Add(o, "N");
         g_calls.push_back("--");
         e.Frame();
       },
       {"N.Awake", "N.OnEnable", "--", "N.Start", "N.FixedUpdate", "N.Update", "N.LateUpdate"}},
      {"destroyed during a frame: still ticks this frame, torn down at its end, child first",
       [](LifecycleTest&, engine::Engine& e) {
         BuildScene(e, true);
         e.Frame();
         g_calls.clear();
         e.Destroy(e.activeScene().Find("P"));
         g_calls.push_back("--");
         e.Frame();
       },
       {"--", "A.FixedUpdate", "B.FixedUpdate", "A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate", "B.OnDisable",
        "B.OnDestroy", "A.OnDisable", "A.OnDestroy"}},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    engine_ = std::make_unique<engine::Engine>(Config());
    g_calls.clear();
    s.run(*this, *engine_);
    EXPECT_EQ(g_calls, s.expected);
  }
}

TEST_F(LifecycleTest, DisabledComponentGetsNoStartOrTicksUntilEnabled) {
  auto* o = Create("O");
  auto* r = Add(o, "N");
  r->SetEnabled(false);
  Frames(2);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"N.Awake", "N.OnEnable", "N.OnDisable"}));
  g_calls.clear();
  r->SetEnabled(true);
  engine_->Frame();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"N.OnEnable", "N.Start", "N.FixedUpdate", "N.Update", "N.LateUpdate"}));
}

TEST_F(LifecycleTest, ReachingThroughAnEmptyHandleIsALoggedErrorNotACrash) {
  struct Reacher : engine::Component {
    engine::Ref<engine::Object> target;
    int after = 0;
    void Update() override {
      target->SetName("x");  // throws once target is gone
      ++after;
    }
  };
  auto* victim = Create("Victim");
  auto* r = Create("Reacher")->AddComponent<Reacher>();
  r->target = victim;
  engine_->Frame();
  EXPECT_EQ(r->after, 1);
  engine_->Destroy(victim);
  engine_->Frame();  // Update still sees it this frame; it goes at the end of the frame
  EXPECT_FALSE(r->target);
  engine_->Frame();
  EXPECT_EQ(r->after, 2);
  EXPECT_TRUE(engine::Log::Contains("Reacher.Update on \"Reacher\": reached through an empty reference"));
}

// A chain of objects each destroying the next from OnDestroy: one frame's pass
// stops after its rounds and says so once; the rest goes in the next passes.
TEST_F(LifecycleTest, ALongDestroyChainFinishesOverLaterFramesWithOneWarning) {
  struct Chain : engine::Component {
    engine::Ref<engine::Object> next;
    void OnDestroy() override {
      if (next) engine().Destroy(next.get());
    }
  };
  constexpr int kLinks = 20;
  std::vector<engine::Ref<engine::Object>> links;
  for (int i = 0; i < kLinks; ++i) links.emplace_back(Create(("Link" + std::to_string(i)).c_str()));
  for (int i = 0; i + 1 < kLinks; ++i)
    links[std::size_t(i)]->AddComponent<Chain>()->next = links[std::size_t(i) + 1].get();
  engine_->Destroy(links[0].get());
  engine_->Frame();
  EXPECT_FALSE(links[0]);
  EXPECT_TRUE(links[kLinks - 1]) << "one pass does not run the whole chain";
  Frames(3);
  for (const auto& l : links) EXPECT_FALSE(l);
  int warnings = 0;
  for (const engine::LogLine& l : engine::Log::Lines())
    if (l.text.find("engine: destruction stopped after 8 rounds") != std::string::npos) ++warnings;
  EXPECT_EQ(warnings, 1);
}

// A scene freed without an unload (a scratch scene a check builds) tears its
// objects down as an unload would: the engine then ticks and lists only the
// components that are still alive.
TEST_F(LifecycleTest, AFreedScratchSceneLeavesNothingInTheEngineLists) {
  Add(Create("Kept"), "K");
  engine::Ref<engine::Object> parent;
  {
    engine::Scene scratch(*engine_, "scratch");
    parent = scratch.CreateObject("P");
    Add(parent.get(), "S");
    Add(scratch.CreateObject("C", parent.get()), "T");
    engine_->Frame();
    EXPECT_EQ(engine_->ActiveComponents<Recorder>(scratch).size(), 2u);
    g_calls.clear();
  }
  EXPECT_EQ(g_calls, (std::vector<std::string>{"T.OnDisable", "T.OnDestroy", "S.OnDisable", "S.OnDestroy"}));
  EXPECT_FALSE(parent);
  g_calls.clear();
  engine_->Frame();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"K.FixedUpdate", "K.Update", "K.LateUpdate"}));
  const auto listed = engine_->ActiveComponents<Recorder>();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]->label, "K");
}

// Destroying in one frame a child and then its parent, several siblings under
// one parent and a whole root frees exactly those subtrees: the survivors keep
// their places and order, OnDestroy runs children first for each destroyed
// object in the order they were destroyed, and the scene owns only what is left.
TEST_F(LifecycleTest, ObjectsDestroyedTogetherLeaveExactlyTheRest) {
  engine::Object* row = Create("Row");
  std::vector<engine::Ref<engine::Object>> cells, leaves;
  for (int i = 0; i < 6; ++i) {
    const std::string n = std::to_string(i);
    engine::Object* cell = Create(("Cell" + n).c_str(), row);
    Add(cell, ("C" + n).c_str());
    engine::Object* leaf = Create(("Leaf" + n).c_str(), cell);
    Add(leaf, ("L" + n).c_str());
    cells.emplace_back(cell);
    leaves.emplace_back(leaf);
  }
  engine::Ref<engine::Object> bud = Create("Bud", cells[3].get());  // beside the leaf queued on its own
  engine::Object* other = Create("Other");
  Add(Create("Inner", other), "I");
  engine::Ref<engine::Object> otherRef = other;
  const std::size_t before = engine_->activeScene().objectCount();
  engine_->Frame();
  g_calls.clear();

  engine_->Destroy(leaves[3].get());
  engine_->Destroy(cells[3].get());  // its leaf was queued first
  engine_->Destroy(cells[0].get());
  engine_->Destroy(cells[4].get());
  engine_->Destroy(other);
  engine_->Frame();

  std::vector<std::string> destroyed;
  for (const std::string& c : g_calls)
    if (c.find(".OnDestroy") != std::string::npos) destroyed.push_back(c);
  EXPECT_EQ(destroyed, (std::vector<std::string>{"L3.OnDestroy", "C3.OnDestroy", "L0.OnDestroy", "C0.OnDestroy",
                                                 "L4.OnDestroy", "C4.OnDestroy", "I.OnDestroy"}));
  ASSERT_EQ(row->childCount(), 3);
  EXPECT_EQ(row->child(0)->name(), "Cell1");
  EXPECT_EQ(row->child(1)->name(), "Cell2");
  EXPECT_EQ(row->child(2)->name(), "Cell5");
  for (int i : {0, 3, 4}) EXPECT_FALSE(cells[std::size_t(i)] || leaves[std::size_t(i)]) << i;
  for (int i : {1, 2, 5}) EXPECT_TRUE(cells[std::size_t(i)] && leaves[std::size_t(i)]) << i;
  EXPECT_FALSE(otherRef || bud);
  const auto& roots = engine_->activeScene().roots();
  EXPECT_EQ(std::count(roots.begin(), roots.end(), row), 1);
  EXPECT_EQ(engine_->activeScene().objectCount(), before - 9);
  EXPECT_EQ(engine_->activeScene().AllObjects().size(), before - 9);
  EXPECT_EQ(engine_->ActiveComponents<Recorder>().size(), 6u);
}
