// The engine's lists of enabled components on active objects, and the cached
// active-in-hierarchy state, against what a walk of the scene finds, through
// a long random sequence of the operations that change them.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

#include "platform/engine/Engine.h"
#include "support/EngineFixture.h"

namespace {

class Shape : public engine::Component {};
class Round : public Shape {};  // found by a query for Shape too
class Other : public engine::Component {};

// What a walk finds: every object depth-first, the active state from the
// object's own flags and its ancestors', and the enabled components of type T.
bool WalkedActive(const engine::Object* o) {
  for (; o; o = o->parent())
    if (!o->activeSelf()) return false;
  return true;
}

// Components removed during the frame leave the lists at once.
std::set<const engine::Component*> g_removed;

template <class T>
void Walk(engine::Object* o, std::vector<T*>& out, std::vector<engine::Object*>& seen) {
  seen.push_back(o);
  if (WalkedActive(o))
    for (auto& c : o->components())
      if (auto* t = dynamic_cast<T*>(c.get()); t && c->alive() && c->enabled() && !g_removed.count(c.get()))
        out.push_back(t);
  for (engine::Object* ch : o->children()) Walk(ch, out, seen);
}

template <class T>
std::vector<T*> Walked(engine::Engine& e, std::vector<engine::Object*>& seen) {
  std::vector<T*> out;
  seen.clear();
  for (engine::Scene* s : {&e.activeScene(), &e.persistentScene()})
    for (engine::Object* r : s->roots()) Walk(r, out, seen);
  return out;
}

class ComponentListsTest : public testing_support::EngineFixture {};

}  // namespace

TEST_F(ComponentListsTest, ListsMatchAWalkOfTheSceneThroughRandomChanges) {
  std::mt19937 rng(7);
  std::vector<engine::Ref<engine::Object>> objects;
  std::vector<engine::Ref<engine::Component>> components;
  auto pick = [&](auto& v) -> decltype(v[0].get()) {
    std::erase_if(v, [](auto& r) { return !r; });
    if (v.empty()) return nullptr;
    return v[std::uniform_int_distribution<std::size_t>(0, v.size() - 1)(rng)].get();
  };
  // Queried before anything exists, so the lists are kept from the start;
  // Other is first queried half way, so its list is built from what is listed then.
  EXPECT_TRUE(E().ActiveComponents<Shape>().empty());
  for (int step = 0; step < 3000; ++step) {
    engine::Object* o = pick(objects);
    switch (std::uniform_int_distribution<int>(0, 9)(rng)) {
      case 0:
      case 1: {
        engine::Object* fresh = E().CreateObject("O" + std::to_string(step), o && (step % 3) ? o : nullptr);
        objects.emplace_back(fresh);
        int kind = step % 3;
        engine::Component* c = nullptr;
        if (kind == 0) c = fresh->AddComponent<Shape>();
        else if (kind == 1) c = fresh->AddComponent<Round>();
        else c = fresh->AddComponent<Other>();
        components.emplace_back(c);
        break;
      }
      case 2:
      case 3:
        if (o) o->SetActive(!o->activeSelf());
        break;
      case 4:
        if (engine::Component* c = pick(components)) c->SetEnabled(!c->enabled());
        break;
      case 5: {
        engine::Object* p = pick(objects);
        if (o && p != o) o->SetParent(p && !p->IsChildOf(o) && &p->scene() == &o->scene() ? p : nullptr, step % 2 == 0);
        break;
      }
      case 6:
        if (o && step % 4 == 0) E().Destroy(o);
        break;
      case 7:
        if (engine::Component* c = pick(components); c && step % 5 == 0) {
          E().Destroy(c);
          g_removed.insert(c);
        }
        break;
      case 8:
        if (o && step % 7 == 0 && !o->parent()) E().DontDestroyOnLoad(o);
        break;
      default: Frames(1); g_removed.clear();  // freed now
    }
    std::vector<engine::Object*> seen;
    std::vector<Shape*> shapes = Walked<Shape>(E(), seen);
    ASSERT_EQ(E().ActiveComponents<Shape>(), shapes) << "step " << step;
    for (engine::Object* x : seen) ASSERT_EQ(x->activeInHierarchy(), WalkedActive(x)) << "step " << step;
    if (step >= 1500) {
      std::vector<Other*> others = Walked<Other>(E(), seen);
      ASSERT_EQ(E().ActiveComponents<Other>(), others) << "step " << step;
      ASSERT_EQ(E().activeScene().FindComponents<Other>(), E().ActiveComponents<Other>(E().activeScene()));
    }
  }
  EXPECT_GT(objects.size(), 50u) << "the sequence built a real hierarchy";
}

TEST_F(ComponentListsTest, SceneSwitchEmptiesTheListsOfTheOldScene) {
  engine::Engine::RegisterScene("ListsA", [](engine::Scene& s) {
    auto* root = s.CreateObject("Root");
    for (int i = 0; i < 5; ++i) s.CreateObject("Child", root)->AddComponent<Round>();
  });
  engine::Engine::RegisterScene("ListsB", [](engine::Scene& s) { s.CreateObject("Only")->AddComponent<Shape>(); });
  E().LoadSceneAsync("ListsA");
  Frames(1);
  EXPECT_EQ(E().ActiveComponents<Shape>().size(), 5u);
  EXPECT_EQ(E().ActiveComponents<Round>().size(), 5u);
  E().LoadSceneAsync("ListsB");
  Frames(1);
  ASSERT_EQ(E().ActiveComponents<Shape>().size(), 1u);
  EXPECT_EQ(E().ActiveComponents<Shape>()[0]->object().name(), "Only");
  EXPECT_TRUE(E().ActiveComponents<Round>().empty());
}

namespace {

// A component whose bases do not all start where it starts.
class Tagged {
 public:
  virtual ~Tagged() = default;
  int tag = 0;
};
class Padded {
 public:
  virtual ~Padded() = default;
  double pad[3] = {};
};
class Mixed : public Padded, public engine::Component, public Tagged {};

}  // namespace

// A component is found as each of its bases, wherever the base sits inside it,
// on every object of its type (the second and later finds reuse the first one's
// work), and a type it is not is not found.
TEST_F(ComponentListsTest, AComponentIsFoundAsEachOfItsBasesOnEveryObject) {
  std::vector<Mixed*> made;
  for (int i = 0; i < 3; ++i) {
    engine::Object* o = Create(("Mixed" + std::to_string(i)).c_str());
    o->AddComponent<Other>();
    made.push_back(o->AddComponent<Mixed>());
    made.back()->tag = i + 1;
  }
  for (int i = 0; i < 3; ++i) {
    engine::Object& o = made[std::size_t(i)]->object();
    EXPECT_EQ(o.GetComponent<Mixed>(), made[std::size_t(i)]);
    Tagged* tagged = o.GetComponent<Tagged>();
    ASSERT_EQ(tagged, static_cast<Tagged*>(made[std::size_t(i)]));
    EXPECT_EQ(tagged->tag, i + 1);
    EXPECT_EQ(o.GetComponent<Padded>(), static_cast<Padded*>(made[std::size_t(i)]));
    EXPECT_EQ(o.GetComponent<Shape>(), nullptr);
    EXPECT_EQ(o.GetComponents<engine::Component>().size(), 2u);
  }
}
