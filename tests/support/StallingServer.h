#pragma once
// A loopback HTTP server that holds every request open until Release (or a bound
// of `holdSeconds`), then answers. It records whether a request arrived and
// whether any was answered, so a test can show that a client gave up on it
// without measuring time: a client that waited would see the answer.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "support/LoopbackServer.h"

namespace testing_support {

class StallingServer {
 public:
  explicit StallingServer(int holdSeconds = 10) {
    http_.server.Get(".*", [this, holdSeconds](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(mutex_);
      requested_ = true;
      changed_.notify_all();
      changed_.wait_for(lock, std::chrono::seconds(holdSeconds), [this] { return released_; });
      answered_ = true;
      res.set_content(R"({"RemoteJsonValues":"{}"})", "application/json");
    });
  }
  ~StallingServer() {
    Release();
    http_.Stop();
  }
  // Starts serving; the base URL.
  std::string Start() { return http_.Start(); }
  // Waits (bounded) until a request has arrived.
  bool WaitForRequest(int seconds = 10) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(seconds), [this] { return requested_; });
  }
  // Lets held requests be answered.
  void Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  bool answered() {
    std::lock_guard lock(mutex_);
    return answered_;
  }

 private:
  LoopbackServer http_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool requested_ = false, released_ = false, answered_ = false;
};

}  // namespace testing_support
