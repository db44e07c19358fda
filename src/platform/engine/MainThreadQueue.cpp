#include "platform/engine/MainThreadQueue.h"

namespace engine {

MainThreadQueue& MainThreadQueue::Get() {
  // Never destroyed: a worker thread that finishes while the process exits may still post.
  static MainThreadQueue* q = new MainThreadQueue;
  return *q;
}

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
