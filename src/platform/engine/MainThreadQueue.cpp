#include "platform/engine/MainThreadQueue.h"

#include "platform/engine/Services.h"

namespace engine {

MainThreadQueue& MainThreadQueue::Get() { return Services::Current().Get<MainThreadQueue>(); }

void MainThreadQueue::Post(std::function<void()> work) {
  std::lock_guard lock(mutex_);
  pending_.push_back(std::move(work));
}

void MainThreadQueue::Drain() {
  std::vector<std::function<void()>> work;
  {
    std::lock_guard lock(mutex_);
    work.swap(pending_);
  }
  for (auto& w : work) w();
}

bool MainThreadQueue::empty() {
  std::lock_guard lock(mutex_);
  return pending_.empty();
}

}  // namespace engine
