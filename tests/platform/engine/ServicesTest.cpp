// The engine's services: one per type and engine, made on first use, destroyed
// with their engine newest first; the set used while no engine runs goes to the
// next engine; two engines never share one.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/Services.h"

namespace {

// What the test services did, in order.
std::vector<std::string>& Journal() {
  static std::vector<std::string> j;
  return j;
}

struct Counter {
  int value = 0;
};

struct Older {
  ~Older() { Journal().push_back("~Older"); }
};
// Asks for Older while it is made, so Older is made (and registered) first.
struct Newer {
  explicit Newer(engine::Services& s) : older(&s.Get<Older>()) {}
  ~Newer() {
    // Its dependency is still alive, and still found, while it goes.
    Journal().push_back(engine::Services::Current().Find<Older>() == older ? "~Newer, Older alive"
                                                                           : "~Newer, Older gone");
  }
  Older* older;
};
// Its destructor runs while its own engine is torn down.
struct Farewell {
  ~Farewell() { Journal().push_back("~Farewell"); }
};

class ServicesTest : public ::testing::Test {
 protected:
  void SetUp() override { Journal().clear(); }
};

TEST_F(ServicesTest, OnePerTypeMadeOnFirstUseAndDestroyedNewestFirstWithTheEngine) {
  {
    engine::Engine e;
    EXPECT_EQ(e.services().Find<Counter>(), nullptr) << "nothing is made before it is asked for";
    Counter& c = e.Service<Counter>();
    c.value = 7;
    EXPECT_EQ(&e.Service<Counter>(), &c);
    EXPECT_EQ(&engine::Services::Current().Get<Counter>(), &c) << "the accessors reach the current engine's";
    e.Service<Farewell>();
    e.Service<Newer>();
    EXPECT_EQ(e.services().Find<Older>(), e.Service<Newer>().older);
    EXPECT_TRUE(Journal().empty());
  }
  EXPECT_EQ(Journal(), (std::vector<std::string>{"~Newer, Older alive", "~Older", "~Farewell"}));
}

TEST_F(ServicesTest, TwoEnginesHoldSeparateServicesAndTheOlderOneOutlivesTheNewer) {
  auto a = std::make_unique<engine::Engine>();
  engine::Services::Current().Get<Counter>().value = 1;
  auto b = std::make_unique<engine::Engine>();
  EXPECT_EQ(engine::Services::Current().Get<Counter>().value, 0) << "the newer engine starts from nothing";
  engine::Services::Current().Get<Counter>().value = 2;
  EXPECT_EQ(a->Service<Counter>().value, 1);

  // Work posted to one engine's queue runs in that engine's frame only.
  int ranA = 0, ranB = 0;
  a->Service<engine::MainThreadQueue>().Post([&] { ++ranA; });
  b->Service<engine::MainThreadQueue>().Post([&] { ++ranB; });
  b->Frame();
  EXPECT_EQ(ranA, 0);
  EXPECT_EQ(ranB, 1);
  a->Frame();
  EXPECT_EQ(ranA, 1);

  // Destroying the current engine makes the older one current again, its services untouched.
  b->Service<Farewell>();
  b.reset();
  EXPECT_EQ(Journal(), (std::vector<std::string>{"~Farewell"}));
  EXPECT_EQ(&engine::Engine::Get(), a.get());
  EXPECT_EQ(engine::Services::Current().Get<Counter>().value, 1);
  a->Service<engine::MainThreadQueue>().Post([&] { ++ranA; });
  a->Frame();
  EXPECT_EQ(ranA, 2);
}

// Work runs in post order, one drain per frame: what a piece of work posts waits
// for the next frame's drain, frame after frame.
TEST_F(ServicesTest, WorkPostedWhileDrainingRunsInTheNextFrame) {
  engine::Engine e;
  engine::MainThreadQueue& queue = e.Service<engine::MainThreadQueue>();
  std::vector<std::string> ran;
  std::function<void(int)> chain = [&](int n) {
    ran.push_back("chain " + std::to_string(n));
    if (n < 3) queue.Post([&chain, n] { chain(n + 1); });
  };
  queue.Post([&] { chain(1); });
  queue.Post([&] { ran.push_back("second"); });
  e.Frame();
  EXPECT_EQ(ran, (std::vector<std::string>{"chain 1", "second"}));
  e.Frame();
  queue.Post([&] { ran.push_back("between frames"); });
  e.Frame();
  e.Frame();
  EXPECT_EQ(ran, (std::vector<std::string>{"chain 1", "second", "chain 2", "chain 3", "between frames"}));
  EXPECT_TRUE(queue.empty());
}

TEST_F(ServicesTest, DestroyingTheOlderEngineLeavesTheNewerCurrentAndItsHooksSeeTheirOwnServices) {
  auto a = std::make_unique<engine::Engine>();
  a->Service<Counter>().value = 1;
  auto b = std::make_unique<engine::Engine>();
  b->Service<Counter>().value = 2;

  // A's teardown runs while B is current: what A's services see on the way out is A's.
  struct Probe {
    ~Probe() { Journal().push_back("counter " + std::to_string(engine::Services::Current().Get<Counter>().value)); }
  };
  a->Service<Probe>();
  a.reset();
  EXPECT_EQ(Journal(), (std::vector<std::string>{"counter 1"}));
  EXPECT_EQ(&engine::Engine::Get(), b.get());
  EXPECT_EQ(engine::Services::Current().Get<Counter>().value, 2);
  b->Frame();
}

TEST_F(ServicesTest, WhatIsSetUpWithoutAnEngineGoesToTheNextOneAndEndsWithIt) {
  ASSERT_EQ(engine::Engine::TryGet(), nullptr);
  Counter& before = engine::Services::Current().Get<Counter>();
  before.value = 5;
  engine::MainThreadQueue::Get();  // a queue asked for before the engine: the engine drains that one
  int ran = 0;
  engine::MainThreadQueue::Get().Post([&] { ++ran; });
  {
    engine::Engine e;
    EXPECT_EQ(&e.Service<Counter>(), &before) << "taken over, at the same address";
    e.Frame();
    EXPECT_EQ(ran, 1);
    e.Service<Farewell>();
  }
  EXPECT_EQ(Journal(), (std::vector<std::string>{"~Farewell"}));
  EXPECT_EQ(engine::Services::Current().Find<Counter>(), nullptr) << "ended with the engine";
  EXPECT_EQ(engine::Services::Current().Get<Counter>().value, 0);
  engine::Services::Current().Clear();
}

}  // namespace
