#pragma once
// Step routines: C++20 coroutines that the engine resumes once their wait is over.
//
//   engine::Routine Splash::Bar() {
//     while (t < d) { ...; co_await engine::EndOfFrame{}; }
//     co_await engine::WaitForSecondsRealtime{0.25f};
//   }
//   StartRoutine(Bar(), "Bar");
//
// Waits: NextFrame (resumed after the next frame's Updates), EndOfFrame (after
// rendering of this frame), WaitForSeconds (game time), WaitForSecondsRealtime
// (real time), WaitFor{asyncHandle}, WaitUntil{predicate} (checked each frame),
// and `co_await otherRoutine` which runs the inner routine to its end.
//
// GCC 12 keeps a bitwise copy of some temporaries of a `co_await` expression
// in the coroutine frame and destroys both the copy and the original: an
// aggregate initialised in place (WaitFor{op} as a plain struct released the
// operation's shared handle once too often) and a lambda closure. So a wait
// that holds something with a destructor has a constructor, await_transform
// refuses aggregates that own resources, and WaitUntil takes only predicates
// with nothing to destroy (capture by reference or pointer; keep owned state in
// the component).
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

#include "platform/engine/AsyncOperation.h"

namespace engine {

enum class WaitKind { None, NextFrame, EndOfFrame, GameSeconds, RealSeconds, Async, Until, Inner };

struct NextFrame {};
struct EndOfFrame {};
struct WaitForSeconds {
  float seconds;
};
struct WaitForSecondsRealtime {
  float seconds;
};
struct WaitFor {
  explicit WaitFor(AsyncHandle op) : operation(std::move(op)) {}
  AsyncHandle operation;
};
struct WaitUntil {
  template <class F>
  requires std::is_invocable_r_v<bool, F&> && std::is_trivially_destructible_v<F>
  explicit WaitUntil(F p) : predicate(std::move(p)) {}
  std::function<bool()> predicate;
};

class Routine {
 public:
  struct promise_type {
    WaitKind wait = WaitKind::None;
    double until = 0;         // game or real time at which the wait ends
    std::uint64_t frame = 0;  // frame number a NextFrame wait was issued in
    AsyncHandle async;
    std::function<bool()> predicate;
    std::coroutine_handle<promise_type> inner;  // running nested routine
    std::exception_ptr error;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }

    // Each wait is recorded in the promise while its operand is still alive, and
    // the routine then suspends; the awaiter itself holds nothing.
    template <class W>
    std::suspend_always await_transform(W&& w) {
      using Wait = std::remove_cvref_t<W>;
      static_assert(!std::is_aggregate_v<Wait> || std::is_trivially_destructible_v<Wait>,
                    "a wait that owns resources needs a constructor (see the note at the top)");
      Record(std::forward<W>(w));
      return {};
    }
    struct InnerAwaiter {
      promise_type* p;
      std::coroutine_handle<promise_type> h;
      bool await_ready() const noexcept { return !h || h.done(); }
      void await_suspend(std::coroutine_handle<>) noexcept {
        p->wait = WaitKind::Inner;
        p->inner = h;
      }
      void await_resume() const noexcept {}
    };
    InnerAwaiter await_transform(Routine&& r);

    void Record(NextFrame);
    void Record(EndOfFrame);
    void Record(WaitForSeconds w);
    void Record(WaitForSecondsRealtime w);
    void Record(WaitFor w);
    void Record(WaitUntil w);
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Routine() {
    if (h_) h_.destroy();
  }
  Handle Release() { return std::exchange(h_, {}); }
  bool valid() const { return bool(h_); }

 private:
  Handle h_;
};

// Identifies a started routine; stays valid (and simply matches nothing) after it ends.
struct RoutineHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

}  // namespace engine
