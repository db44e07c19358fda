#pragma once
// Fixture for the ad layer: the analytics fixture with the UI system the ad
// views draw on, and helpers that set how the ad exchange answers, step until
// something happens, and read back what the network stand-ins traced and what
// the placements logged.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/sdk/AdExchange.h"
#include "platform/sdk/AdProfile.h"
#include "platform/sdk/SdkTrace.h"
#include "platform/ui/UISystem.h"
#include "support/AnalyticsFixture.h"

namespace testing_support {

class AdsFixture : public AnalyticsFixture {
 protected:
  // `profile`: how the ad exchange answers from the start of each test (see
  // UseProfile); `untilFrames`: the most frames Until steps by default.
  explicit AdsFixture(std::string profile, int untilFrames = 600)
      : profile_(std::move(profile)), untilFrames_(untilFrames) {}

  void SetUp() override {
    AnalyticsFixture::SetUp();
    E().AdoptSubsystem(std::make_unique<ui::UISystem>());
    UseProfile(profile_);
  }

  // The next row of a table of cases starts as a test of its own: torn down
  // and set up again.
  void StartAgain() {
    TearDown();
    SetUp();
  }

  // The ad exchange answers every network by this profile document.
  static void UseProfile(const std::string& text) {
    std::string error;
    auto p = sdk::AdProfile::Parse(text, "p.json", error);
    ASSERT_TRUE(p) << error;
    sdk::AdExchange::Get().SetProfile(*p);
  }

  // Steps frames until `done` holds, at most `frames` of them (the suite's
  // own number when not given); whether it holds.
  bool Until(const std::function<bool()>& done) { return Until(done, untilFrames_); }
  bool Until(const std::function<bool()>& done, int frames) {
    for (int i = 0; i < frames && !done(); ++i) Frames(1);
    return done();
  }

  // Trace lines of `network` with `event`, of every format or only of `format`.
  static std::vector<nlohmann::json> Traced(const std::string& network, const std::string& event,
                                            const std::string& format = "") {
    std::vector<nlohmann::json> out;
    for (auto& l : sdk::SdkTrace::Get().Lines())
      if (l.value("network", "") == network && l.value("event", "") == event &&
          (format.empty() || l.value("format", "") == format))
        out.push_back(l);
    return out;
  }
  // The ad units of trace lines, in order.
  static std::vector<std::string> Units(const std::vector<nlohmann::json>& lines) {
    std::vector<std::string> out;
    for (auto& l : lines) out.push_back(l.value("unit", ""));
    return out;
  }

  // The ad events the placements logged, as "<format>:<placement>", from the
  // `from`th on.
  std::vector<std::string> AdEvents(std::size_t from = 0) {
    std::vector<std::string> out;
    for (auto& e : Received("json_events", "Ads_Placements")) {
      auto j = nlohmann::json::parse(e["params"]["data"].get<std::string>());
      for (auto& [k, v] : j.items()) out.push_back(k + ":" + v.get<std::string>());
    }
    return std::vector<std::string>(out.begin() + long(std::min(from, out.size())), out.end());
  }

 private:
  std::string profile_;
  int untilFrames_;
};

}  // namespace testing_support
