#pragma once
// An HTTP server on a free loopback port, running on its own thread for the
// length of a test; handlers are set before Start.
#include <httplib.h>

#include <string>
#include <thread>

namespace testing_support {

class LoopbackServer {
 public:
  httplib::Server server;
  ~LoopbackServer() { Stop(); }
  // Binds a free port on 127.0.0.1 and starts serving; returns the base URL.
  std::string Start() {
    port_ = server.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::yield();
    return url();
  }
  void Stop() {
    server.stop();
    if (thread_.joinable()) thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

 private:
  int port_ = 0;
  std::thread thread_;
};

}  // namespace testing_support
