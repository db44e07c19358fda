#pragma once
// The ad server's side of the exchange: answers "GET /load" with the decision
// of its own exchange, after the decision's latency, so a client that asks over
// HTTP waits as long as the embedded exchange would make it wait. A request
// that the profile times out is answered only after the client's time limit has
// passed, so the client's time-out is real.
//
//   GET /load?network=N&format=F&unit=U&keywords=a,b&timeout=SECONDS
//   200 {"filled":true,"ad":12,"latency":0.3,...}   (AdDecision::ToJson)
//   400 when network or format is missing, or timeout is not a number
//
// The ad_server program serves it on loopback; tests install it on their own
// loopback server.
#include <cstdint>
#include <mutex>
#include <string>

#include <httplib.h>

#include "platform/sdk/AdExchange.h"
#include "platform/sdk/AdProfile.h"

namespace sdk {

class AdServer {
 public:
  explicit AdServer(AdProfile profile);
  // A unit that always fills (a network's published test units).
  void AddTestUnit(const std::string& unit);
  // Installs the load route on `server`; the AdServer must outlive it.
  void Install(httplib::Server& server);
  // Requests decided so far.
  std::uint64_t requests() const;

  // The longest a timed-out request is held before it is answered anyway.
  static constexpr double kMaxHold = 30;

 private:
  void Handle(const httplib::Request& req, httplib::Response& res);
  mutable std::mutex mutex_;
  AdExchange exchange_;
  std::uint64_t requests_ = 0;
};

}  // namespace sdk
