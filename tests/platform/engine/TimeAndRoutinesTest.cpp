// Delayed calls, game-time and real-time waits under time scales, and stopping routines.
#include <gtest/gtest.h>

#include <stdexcept>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "support/EngineFixture.h"

namespace {

// Records when (in real time) each timer fired.
class Timers : public engine::Component {
 public:
  double invokeAt = -1, gameWaitAt = -1, realWaitAt = -1;
  void Fire() { invokeAt = engine::Time::realtimeSinceStartup(); }
  engine::Routine GameWait() {
    co_await engine::WaitForSeconds{1.0f};
    gameWaitAt = engine::Time::realtimeSinceStartup();
  }
  engine::Routine RealWait() {
    co_await engine::WaitForSecondsRealtime{1.0f};
    realWaitAt = engine::Time::realtimeSinceStartup();
  }
  static void Describe(engine::TypeBuilder<Timers>& t) { t.Operation("Fire", &Timers::Fire); }
};

class Counter : public engine::Component {
 public:
  int ticks = 0, other = 0, fixedSteps = 0;
  engine::Routine Loop(int* n) {
    for (;;) {
      ++*n;
      co_await engine::NextFrame{};
    }
  }
  void FixedUpdate() override { ++fixedSteps; }
};

class TimeTest : public testing_support::EngineFixture {
 protected:
  engine::EngineConfig Config() override {
    engine::EngineConfig c;
    c.frameDelta = 0.01f;
    return c;
  }
};

}  // namespace

TEST_F(TimeTest, GameTimeTimersFollowTheScaleAndRealWaitsDoNot) {
  struct Row {
    float scale;
    double expectGame;  // real seconds until the 1 s game-time timers fire; <0: never (within 5 s)
    const char* why;
  };
  const Row rows[] = {
      {1.0f, 1.0, "scale 1: game time runs with real time"},
      {0.25f, 4.0, "scale 0.25: one game second takes four real seconds"},
      {0.0f, -1, "scale 0: game-time timers stop"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    engine_ = std::make_unique<engine::Engine>(Config());
    auto* t = Create("T")->AddComponent<Timers>();
    engine::Time::SetTimeScale(row.scale);
    t->Invoke("Fire", 1.0f);
    t->StartRoutine(t->GameWait());
    t->StartRoutine(t->RealWait());
    Seconds(5.0f);
    EXPECT_NEAR(t->realWaitAt, 1.0, 0.011) << "real-time waits ignore the scale";
    if (row.expectGame < 0) {
      EXPECT_LT(t->invokeAt, 0);
      EXPECT_LT(t->gameWaitAt, 0);
      EXPECT_TRUE(t->IsInvoking("Fire"));
    } else {
      EXPECT_NEAR(t->invokeAt, row.expectGame, 0.011);
      EXPECT_NEAR(t->gameWaitAt, row.expectGame, 0.011);
      EXPECT_FALSE(t->IsInvoking("Fire"));
    }
  }
}

TEST_F(TimeTest, PhysicsStepsFollowGameTimeAndDeltaIsCapped) {
  auto* c = Create("C")->AddComponent<Counter>();
  Seconds(1.0f);
  EXPECT_NEAR(c->fixedSteps, 50, 1) << "0.02 s steps over one game second";
  engine::Time::SetTimeScale(0.25f);
  c->fixedSteps = 0;
  Seconds(1.0f);
  EXPECT_NEAR(c->fixedSteps, 12.5, 1);
  engine::Time::SetTimeScale(0.0f);
  c->fixedSteps = 0;
  Seconds(1.0f);
  EXPECT_EQ(c->fixedSteps, 0);
  engine::Time::SetTimeScale(1.0f);
  double before = engine::Time::time();
  engine_->Frame(2.0f);  // a long stall: the game clock advances at most 1/3 s
  EXPECT_NEAR(engine::Time::time() - before, 1.0 / 3.0, 1e-6);
  EXPECT_NEAR(engine::Time::deltaTime(), 1.0f / 3.0f, 1e-6);
  EXPECT_FLOAT_EQ(engine::Time::unscaledDeltaTime(), 2.0f);
}

TEST_F(TimeTest, RoutinesStopByNameByHandleAndWithTheirObject) {
  auto* o = Create("O");
  auto* c = o->AddComponent<Counter>();
  int a = 0, b = 0, d = 0;
  c->StartRoutine(c->Loop(&a), "A");
  auto hb = c->StartRoutine(c->Loop(&b), "B");
  c->StartRoutine(c->Loop(&d), "D");
  EXPECT_EQ(a, 1) << "a routine runs at once up to its first wait";
  Frames(3);
  EXPECT_EQ(a, 4);
  c->StopRoutine("A");
  c->StopRoutine(hb);
  Frames(3);
  EXPECT_EQ(a, 4);
  EXPECT_EQ(b, 4);
  EXPECT_EQ(d, 7) << "stopping others leaves this one running";
  o->SetActive(false);
  o->SetActive(true);
  Frames(2);
  EXPECT_EQ(d, 7) << "deactivating the object stops its routines";
}

TEST_F(TimeTest, DelayedCallsRunInDueOrderAndStopWithTheirComponent) {
  struct Seq : engine::Component {
    std::vector<std::string>* out = nullptr;
    void A() { out->push_back("A"); }
    void B() { out->push_back("B"); }
    static void Describe(engine::TypeBuilder<Seq>& t) { t.Operation("A", &Seq::A).Operation("B", &Seq::B); }
  };
  std::vector<std::string> out;
  auto* s = Create("S")->AddComponent<Seq>();
  s->out = &out;
  s->Invoke("B", 0.5f);
  s->Invoke("A", 0.2f);
  s->Invoke("A", 0.5f);  // same due time as B: scheduling order decides
  Seconds(1.0f);
  EXPECT_EQ(out, (std::vector<std::string>{"A", "B", "A"}));

  s->Invoke("A", 0.5f);
  s->CancelInvoke("A");
  s->Invoke("B", 0.5f);
  engine_->Destroy(&s->object());
  Seconds(1.0f);
  EXPECT_EQ(out.size(), 3u) << "cancelled and destroyed: neither runs";

  auto* t = Create("T")->AddComponent<Seq>();
  t->Invoke("Nope", 0.1f);
  EXPECT_TRUE(engine::Log::Contains("Invoke: no operation named \"Nope\""));
}

// An exception out of a routine, or out of a routine it awaits, is logged with the
// name it was started under and ends that routine only.
TEST_F(TimeTest, ARoutineThatThrowsIsLoggedUnderItsNameAndEndsAlone) {
  struct Thrower : engine::Component {
    int ticks = 0;
    engine::Routine Fails(const char* what) {
      co_await engine::NextFrame{};
      throw std::runtime_error(what);
    }
    engine::Routine Awaits() { co_await Fails("inner boom"); }
    engine::Routine Ticks() {
      for (;;) {
        ++ticks;
        co_await engine::NextFrame{};
      }
    }
  };
  auto* t = Create("T")->AddComponent<Thrower>();
  t->StartRoutine(t->Fails("outer boom"), "OuterRoutineWithALongName");
  t->StartRoutine(t->Awaits(), "Nesting");
  t->StartRoutine(t->Ticks(), "Ticks");
  Frames(3);
  EXPECT_EQ(engine::Log::Count("routine OuterRoutineWithALongName on \"T\": outer boom"), 1);
  EXPECT_EQ(engine::Log::Count("routine Nesting on \"T\": inner boom"), 1);
  EXPECT_EQ(t->ticks, 4) << "the routine beside them runs on";
}

TEST_F(TimeTest, RoutineWaitsForEndOfFrameAsyncAndNestedRoutines) {
  struct Waiter : engine::Component {
    std::vector<std::string> log;
    engine::AsyncHandle op = std::make_shared<engine::AsyncOperation>();
    engine::Routine Inner() {
      log.push_back("inner");
      co_await engine::NextFrame{};
      log.push_back("inner done");
    }
    engine::Routine Outer() {
      co_await engine::EndOfFrame{};
      log.push_back("end of frame " + std::to_string(engine::Time::frameCount()));
      co_await Inner();
      log.push_back("after inner");
      co_await engine::WaitFor{op};
      log.push_back("async");
    }
    void LateUpdate() override { log.push_back("late " + std::to_string(engine::Time::frameCount())); }
  };
  auto* w = Create("W")->AddComponent<Waiter>();
  engine_->Frame();  // frame 1: Start; LateUpdate; then end of frame
  w->StartRoutine(w->Outer());
  engine_->Frame();  // frame 2
  engine_->Frame();  // frame 3
  engine_->Frame();
  w->op->Complete();
  engine_->Frame();
  // Routines resume before LateUpdate, except end-of-frame waits, which resume after it.
  EXPECT_EQ(w->log, (std::vector<std::string>{"late 1", "late 2", "end of frame 2", "inner", "inner done",
                                              "after inner", "late 3", "late 4", "async", "late 5"}));
}

// Each awaited operand (an operation handle, a nested routine and its
// arguments, a predicate) is released exactly once: the references it took are
// all given back once the routine has ended, no more and no fewer.
TEST_F(TimeTest, AwaitedOperandsReleaseWhatTheyHoldExactlyOnce) {
  struct Waiter : engine::Component {
    engine::AsyncHandle op;
    std::shared_ptr<int> token;
    bool finished = false;
    engine::Routine Inner(std::shared_ptr<int> held) {
      co_await engine::NextFrame{};
      ++*held;
    }
    engine::Routine Run() {
      co_await engine::WaitFor{op};
      co_await engine::WaitFor{std::make_shared<engine::AsyncOperation>(*op)};
      co_await engine::WaitUntil{[t = token.get()] { return *t > 0; }};
      co_await Inner(token);
      finished = true;
    }
  };
  auto op = std::make_shared<engine::AsyncOperation>();
  auto token = std::make_shared<int>(0);
  auto* w = Create("W")->AddComponent<Waiter>();
  w->op = op;
  w->token = token;
  engine_->Frame();
  w->StartRoutine(w->Run());
  engine_->Frame();
  EXPECT_EQ(op.use_count(), 3) << "the test, the component and the waiting routine";
  op->Complete();
  engine_->Frame();
  *token = 1;
  Frames(3);
  ASSERT_TRUE(w->finished);
  EXPECT_EQ(*token, 2);
  // The routine has ended and been destroyed: only the test and the component hold them.
  EXPECT_EQ(op.use_count(), 2);
  EXPECT_EQ(token.use_count(), 2);
}

// A predicate that owns what it captures would be a temporary of the co_await
// expression with a destructor, which GCC 12 destroys twice: such predicates
// are refused when the routine is compiled.
namespace {
struct OwningPredicate {
  std::shared_ptr<int> p;
  bool operator()() const { return *p > 0; }
};
struct BorrowingPredicate {
  const int* p;
  bool operator()() const { return *p > 0; }
};
}  // namespace
static_assert(!std::is_constructible_v<engine::WaitUntil, OwningPredicate>);
static_assert(!std::is_constructible_v<engine::WaitUntil, std::function<bool()>>);
static_assert(std::is_constructible_v<engine::WaitUntil, BorrowingPredicate>);
