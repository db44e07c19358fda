/*
 * Answers ad load requests over HTTP by checking the query, asking the exchange for a decision and
 * holding the reply for as long as that decision calls for. Handler threads share the exchange and
 * the request counter, both guarded by one mutex.
 */
#include "platform/sdk/AdServer.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace sdk {

AdServer::AdServer(AdProfile profile) { exchange_.SetProfile(std::move(profile)); }

void AdServer::AddTestUnit(const std::string& unit) {
  std::lock_guard lock(mutex_);
  exchange_.AddTestUnit(unit);
}

std::uint64_t AdServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void AdServer::Install(httplib::Server& server) {
  server.Get("/load", [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); });
}

void AdServer::Handle(const httplib::Request& req, httplib::Response& res) {
  AdLoadRequest r;
  r.network = req.get_param_value("network");
  r.format = req.get_param_value("format");
  r.unit = req.get_param_value("unit");
  std::stringstream words(req.get_param_value("keywords"));
  for (std::string w; std::getline(words, w, ',');)
    if (!w.empty()) r.keywords.push_back(w);
  double timeout = 5;
  if (req.has_param("timeout")) {
    const std::string t = req.get_param_value("timeout");
    char* end = nullptr;
    timeout = std::strtod(t.c_str(), &end);
    // An empty text needs its own test because strtod then stops at the terminator, as it does
    // after a good number; "5s" is caught by the leftover "s".
    if (t.empty() || *end || !(timeout >= 0)) {
      res.status = 400;
      res.set_content("timeout: expected seconds, got \"" + t + "\"\n", "text/plain");
      return;
    }
  }
  if (r.network.empty() || r.format.empty()) {
    res.status = 400;
    res.set_content("network and format are required\n", "text/plain");
    return;
  }
  AdDecision d;
  {
    // The lock covers only the decision and the count, so a held reply does not block other
    // requests.
    std::lock_guard lock(mutex_);
    d = exchange_.Decide(r);
    ++requests_;
  }
  // With a limit of 5 seconds, a timed-out request is held for 6.
  const double hold = d.error == AdErrorCode::Timeout ? std::min(timeout + 1, kMaxHold) : std::min(d.latency, kMaxHold);
  std::this_thread::sleep_for(std::chrono::duration<double>(hold));
  res.set_content(d.ToJson().dump(), "application/json");
}

}  // namespace sdk
