#pragma once
// Work handed back to the main thread by platform worker threads (HTTP, uploads).
// Post from any thread; the engine drains the queue once a frame, in post order.
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
 public:
  static MainThreadQueue& Get();
  void Post(std::function<void()> work);
  // Runs everything posted so far; work posted while draining waits for the next drain.
  void Drain();
  bool empty();

 private:
  std::mutex mutex_;
  std::vector<std::function<void()>> pending_;
};

}  // namespace engine
