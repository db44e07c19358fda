#pragma once
// Both ad networks started on an exchange that fills every request at once, as
// the banner tests need them before a scene shows its first banner.
#include <gtest/gtest.h>

#include <string>

#include "platform/sdk/AcornAds.h"
#include "platform/sdk/AdExchange.h"
#include "platform/sdk/AdProfile.h"
#include "platform/sdk/OakSdk.h"

namespace testing_support {

inline ::testing::AssertionResult StartBannerNetworksWithFullFill() {
  std::string error;
  auto profile = sdk::AdProfile::Parse(R"({"default": {"fill": 1, "latency": 0}})", "fill.json", error);
  if (!profile) return ::testing::AssertionFailure() << error;
  sdk::AdExchange::Get().SetProfile(*profile);
  sdk::AcornAds::Get().Initialize(nullptr);
  sdk::OakSdk::Get().SetSdkKey("k3y-of-the-test");
  sdk::OakSdk::Get().InitializeSdk();
  return ::testing::AssertionSuccess();
}

}  // namespace testing_support
