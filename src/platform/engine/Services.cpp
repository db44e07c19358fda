#include "platform/engine/Services.h"

#include <atomic>

namespace engine {

std::size_t Services::NewSlot() {
  static std::atomic<std::size_t> next{0};
  return next++;
}

void Services::Clear() {
  // One at a time, newest first: a service's destructor may still use an older
  // one, and finds itself while it runs. One made during that is destroyed next.
  while (!made_.empty()) {
    const std::size_t i = made_.size() - 1;
    const std::size_t slot = made_[i].slot;
    Holder service = std::move(made_[i].service);
    service.reset();
    bySlot_[slot] = nullptr;
    made_.erase(made_.begin() + std::ptrdiff_t(i));
  }
}

void Services::TakeOver(Services& other) {
  for (Entry& e : other.made_) {
    if (e.slot >= bySlot_.size()) bySlot_.resize(e.slot + 1, nullptr);
    bySlot_[e.slot] = e.service.get();
    made_.push_back(std::move(e));
  }
  other.made_.clear();
  other.bySlot_.clear();
}

}  // namespace engine
