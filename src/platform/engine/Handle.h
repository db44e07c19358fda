#pragma once
// Weak handles to engine objects and components.
//
// Every object and component owns a small shared `Anchor`; a `Ref<T>` holds the
// anchor and the raw pointer. When the target is destroyed its anchor is marked
// dead, so every handle to it reads as empty from then on: `get()` returns null
// and `operator bool` is false. Reaching through an empty handle with `->` or `*`
// throws `EmptyReference`, which the engine catches around every hook it calls
// and logs as an error naming the component and hook: never undefined behaviour.
#include <memory>
#include <stdexcept>
#include <string>

namespace engine {

struct Anchor {
  bool alive = true;
};

// Base of everything a handle can point to.
class Tracked {
 public:
  Tracked() : anchor_(std::make_shared<Anchor>()) {}
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;
  virtual ~Tracked() { anchor_->alive = false; }
  const std::shared_ptr<Anchor>& anchor() const { return anchor_; }
  bool alive() const { return anchor_->alive; }

 protected:
  // Marks every handle to this target empty; the memory is freed later.
  void Kill() { anchor_->alive = false; }

 private:
  std::shared_ptr<Anchor> anchor_;
};

class EmptyReference : public std::runtime_error {
 public:
  explicit EmptyReference(const std::string& what) : std::runtime_error(what) {}
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) { Reset(target); }
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& o) { Reset(o.get()); }

  void Reset(T* target = nullptr) {
    ptr_ = target;
    anchor_ = target ? static_cast<const Tracked*>(target)->anchor() : nullptr;
  }
  T* get() const { return anchor_ && anchor_->alive ? ptr_ : nullptr; }
  explicit operator bool() const { return get() != nullptr; }
  // True when the handle was set to a target that has since been destroyed
  // (an empty handle that was never set is not expired).
  bool expired() const { return anchor_ && !anchor_->alive; }
  T* operator->() const { return &Deref(); }
  T& operator*() const { return Deref(); }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }

 private:
  T& Deref() const {
    T* p = get();
    if (!p) throw EmptyReference("reached through an empty reference");
    return *p;
  }
  T* ptr_ = nullptr;
  std::shared_ptr<Anchor> anchor_;
};

}  // namespace engine
