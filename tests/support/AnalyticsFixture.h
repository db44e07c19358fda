#pragma once
// Fixture for the analytics layer: the analytics queue (the engine's) delivering to NDJSON files in a scratch data
// folder, and helpers that build the handlers, wait for the event analytics service and read back what each service
// received (from its NDJSON file, after the queue is flushed).
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "analytics/AttributionHandler.h"
#include "analytics/EventAnalyticsHandler.h"
#include "analytics/GDPRWork.h"
#include "platform/sdk/AnalyticsQueue.h"
#include "platform/sdk/ConsentService.h"
#include "platform/sdk/EventAnalyticsService.h"
#include "platform/sdk/ProgressionAnalyticsService.h"
#include "support/SettingsFixture.h"

namespace testing_support {

// Reads one service's NDJSON file of `dataDir` (every line must be a JSON object).
inline std::vector<nlohmann::json> ReadNdjson(const std::string& dataDir, const std::string& service) {
  std::vector<nlohmann::json> out;
  std::ifstream in(dataDir + "/analytics/" + service + ".ndjson");
  std::string line;
  while (std::getline(in, line)) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    EXPECT_TRUE(j.is_object()) << service << ": not a JSON object: " << line;
    if (j.is_object()) out.push_back(j);
  }
  return out;
}

class AnalyticsFixture : public SettingsFixture {
 protected:
  void SetUp() override {
    SettingsFixture::SetUp();
    dataDir = dir.File("data");
    sdk::AnalyticsOptions options;
    options.dataDir = dataDir;
    sdk::AnalyticsQueue::Get().Configure(options);
  }

  // The event analytics handler, started and ready.
  EventAnalyticsHandler* CreateReadyEventAnalytics() {
    auto* h = Create("EventAnalyticsHandler")->AddComponent<EventAnalyticsHandler>();
    for (int i = 0; i < 5 && !h->analyticsInitialized; ++i) Frames(1);
    EXPECT_TRUE(h->analyticsInitialized) << "the dependency check completes within a few frames";
    return h;
  }

  // What `service` received so far, in order.
  std::vector<nlohmann::json> Received(const std::string& service) {
    EXPECT_TRUE(sdk::AnalyticsQueue::Get().Flush(5)) << "the queue is delivered";
    return ReadNdjson(dataDir, service);
  }
  // Only the events named `name`.
  std::vector<nlohmann::json> Received(const std::string& service, const std::string& name) {
    std::vector<nlohmann::json> out;
    for (auto& e : Received(service))
      if (e["name"] == name) out.push_back(e);
    return out;
  }

  std::string dataDir;
};

}  // namespace testing_support
