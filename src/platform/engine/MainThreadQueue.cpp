#include "platform/engine/MainThreadQueue.h"

#include "platform/engine/Services.h"

namespace engine {

MainThreadQueue& MainThreadQueue::Get() { return Services::Current().Get<MainThreadQueue>(); }

void MainThreadQueue::Post(std::function<void()> work) {
  std::lock_guard lock(mutex_);
  pending_.push_back(std::move(work));
}

void MainThreadQueue::Drain() {
  // The two buffers take turns: posting into the one drained last time asks for
  // no memory once it has grown.
  std::vector<std::function<void()>> work = std::move(spare_);
  {
    std::lock_guard lock(mutex_);
    if (pending_.empty()) {
      spare_ = std::move(work);
      return;
    }
    work.swap(pending_);
  }
  for (auto& w : work) w();
  work.clear();
  spare_ = std::move(work);
}

bool MainThreadQueue::empty() {
  std::lock_guard lock(mutex_);
  return pending_.empty();
}

}  // namespace engine
