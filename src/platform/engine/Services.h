#pragma once
// The services of one engine: one object per C++ type (input state, the layer
// table, the main-thread queue, the stand-ins for outside services ...), made
// on first use and destroyed with their engine, the last made first.
//
// The process-wide accessors (`Input::GetKey`, `AdExchange::Get()` and the
// rest) go through `Services::Current()`: the services of the current engine
// (Engine::Get()), so two engines in one process never share a service. Used
// while no engine runs (a program's flags configure the stand-ins before the
// engine starts), they come from a set of their own that the next engine takes
// over when it starts, so that configuration reaches the run.
//
// A service is default-constructible, or constructible from the `Services` it
// joins (to reach the other services of its engine, e.g. its main-thread queue).
// Services are made and looked up on the main thread only; a worker thread
// keeps what it needs (a queue to post to) from before it started.
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class Services {
 public:
  Services() = default;
  ~Services() { Clear(); }
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  // The services of the current engine, or the set used while no engine runs.
  static Services& Current();

  // This set's service of type T, made now if it has none yet.
  template <class T>
  T& Get() {
    const std::size_t slot = SlotOf<T>();
    if (slot < bySlot_.size() && bySlot_[slot]) return *static_cast<T*>(bySlot_[slot]);
    std::unique_ptr<T> made;
    if constexpr (std::is_constructible_v<T, Services&>) made = std::make_unique<T>(*this);
    else made = std::make_unique<T>();
    T* p = made.get();
    // Registered once made: a service its constructor asked for is registered
    // before it and so outlives it.
    if (slot >= bySlot_.size()) bySlot_.resize(slot + 1, nullptr);
    bySlot_[slot] = p;
    made_.push_back({slot, Own(std::move(made))});
    return *p;
  }
  // This set's service of type T, or null when none was made.
  template <class T>
  T* Find() const {
    const std::size_t slot = SlotOf<T>();
    return slot < bySlot_.size() ? static_cast<T*>(bySlot_[slot]) : nullptr;
  }
  std::size_t size() const { return made_.size(); }

  // Destroys every service, the last made first.
  void Clear();
  // Moves every service of `other` into this set, which must be empty
  // (objects keep their addresses; their order of destruction is kept).
  void TakeOver(Services& other);

 private:
  // Owns one service of any type.
  using Holder = std::unique_ptr<void, void (*)(void*)>;
  template <class T>
  static Holder Own(std::unique_ptr<T> p) {
    return Holder(p.release(), [](void* v) { delete static_cast<T*>(v); });
  }
  struct Entry {
    std::size_t slot;
    Holder service;
  };
  // One slot number per C++ type, for every set of the process.
  static std::size_t NewSlot();
  template <class T>
  static std::size_t SlotOf() {
    static const std::size_t slot = NewSlot();
    return slot;
  }

  std::vector<void*> bySlot_;
  std::vector<Entry> made_;  // in the order they were made
};

}  // namespace engine
