#pragma once
// An operation that completes later (a scene load, a platform request). Step
// routines can wait for it; the owner marks it done on the main thread.
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class AsyncOperation {
 public:
  bool isDone() const { return done_; }
  float progress() const { return done_ ? 1.0f : progress_; }
  void SetProgress(float p) { progress_ = p; }
  // Marks the operation done and runs the completion callbacks once, in order.
  void Complete() {
    if (done_) return;
    done_ = true;
    auto callbacks = std::move(completed_);
    for (auto& c : callbacks) c();
  }
  // Runs `callback` when the operation completes (at once if it already has).
  void OnCompleted(std::function<void()> callback) {
    if (done_) callback();
    else completed_.push_back(std::move(callback));
  }

 private:
  bool done_ = false;
  float progress_ = 0;
  std::vector<std::function<void()>> completed_;
};

using AsyncHandle = std::shared_ptr<AsyncOperation>;

}  // namespace engine
