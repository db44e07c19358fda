#pragma once
// Work handed back to the main thread by platform worker threads (HTTP, uploads).
// Post from any thread; the engine drains the queue once a frame, in post order.
// Each engine has its own queue (a service, see Services.h), destroyed with the
// engine after the services that post to it: work still pending then is dropped.
// A worker thread posts to the queue it was handed on the main thread, never
// through Get().
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
 public:
  // The current engine's queue (main thread only).
  static MainThreadQueue& Get();
  void Post(std::function<void()> work);
  // Runs everything posted so far; work posted while draining waits for the next drain.
  void Drain();
  bool empty();

 private:
  std::mutex mutex_;
  std::vector<std::function<void()>> pending_;
  std::vector<std::function<void()>> spare_;  // the other buffer, used by Drain on the main thread
};

}  // namespace engine
