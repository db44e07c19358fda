/*
 * Records in a routine's promise what it waits for, just before it suspends; fields of earlier
 * waits are not reset, so `wait` tells which ones count.
 */
#include "platform/engine/Routine.h"

#include "platform/engine/Engine.h"

namespace engine {

void Routine::promise_type::Record(NextFrame) {
  wait = WaitKind::NextFrame;
  frame = Engine::Get().frameCount();
}

void Routine::promise_type::Record(EndOfFrame) {
  wait = WaitKind::EndOfFrame;
  frame = Engine::Get().frameCount();
}

void Routine::promise_type::Record(WaitForSeconds w) {
  wait = WaitKind::GameSeconds;
  frame = Engine::Get().frameCount();
  // Stored as an absolute time: 0.25 seconds begun at game time 10 ends at 10.25.
  until = Engine::Get().gameTime() + double(w.seconds);
}

void Routine::promise_type::Record(WaitForSecondsRealtime w) {
  wait = WaitKind::RealSeconds;
  frame = Engine::Get().frameCount();
  until = Engine::Get().realTime() + double(w.seconds);
}

void Routine::promise_type::Record(WaitFor w) {
  wait = WaitKind::Async;
  frame = Engine::Get().frameCount();
  async = std::move(w.operation);
}

void Routine::promise_type::Record(WaitUntil w) {
  wait = WaitKind::Until;
  frame = Engine::Get().frameCount();
  predicate = std::move(w.predicate);
}

// Release empties the Routine, so its destructor does not destroy the coroutine the awaiter now
// refers to.
Routine::promise_type::InnerAwaiter Routine::promise_type::await_transform(Routine&& r) { return {this, r.Release()}; }

}  // namespace engine
