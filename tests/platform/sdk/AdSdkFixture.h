#pragma once
// A fresh engine with the UI and input systems (no window) and the ad
// stand-ins back at their defaults, with helpers to step frames until
// something happens and to press the screen where a player would.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "platform/input/InputSystem.h"
#include "platform/input/TouchScript.h"
#include "platform/render/Screen.h"
#include "platform/sdk/AcornAds.h"
#include "platform/sdk/AdExchange.h"
#include "platform/sdk/OakSdk.h"
#include "platform/sdk/ReviewService.h"
#include "platform/sdk/SdkTrace.h"
#include "platform/ui/UISystem.h"
#include "support/EngineFixture.h"

namespace testing_support {

class AdSdkFixture : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    E().AdoptSubsystem(std::make_unique<input::InputSystem>(&touches));
    E().AdoptSubsystem(std::make_unique<ui::UISystem>());
  }
  // Starts the SDK and steps the frame its completion needs.
  void InitializeSdk(bool eventsOnMainThread = false) {
    sdk::AcornAds::Get().SetRaiseAdEventsOnMainThread(eventsOnMainThread);
    sdk::AcornAds::Get().Initialize(nullptr);
    Frames(1);
    ASSERT_TRUE(sdk::AcornAds::Get().initialized());
  }
  // Steps frames until `done` holds; false when it did not within `maxFrames`
  // (or 8 s of wall time, for answers that come from another thread).
  bool FramesUntil(const std::function<bool()>& done, int maxFrames = 2000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    for (int i = 0; i < maxFrames && !done(); ++i) {
      Frames(1);
      if (!sdk::AdExchange::Get().server().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (std::chrono::steady_clock::now() > deadline) break;
    }
    return done();
  }
  // A press and release at pixel `p` over the next two frames, as a player's tap.
  void Tap(engine::Vec2 p) {
    input::InputEvent down, up;
    down.type = input::InputEventType::PointerDown;
    up.type = input::InputEventType::PointerUp;
    down.position = up.position = p;
    touches.Add(E().realTime() + 0.001, down);
    touches.Add(E().realTime() + 0.02, up);
    Frames(2);
  }
  // The events (by name) the trace holds for `network`, in order.
  static std::vector<std::string> TracedEvents(const std::string& network) {
    std::vector<std::string> out;
    for (const auto& l : sdk::SdkTrace::Get().Lines())
      if (l.value("network", "") == network) out.push_back(l.value("event", ""));
    return out;
  }

  input::TouchScript touches;
};

}  // namespace testing_support
