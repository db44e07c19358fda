#pragma once
// The first ad network's SDK stand-in: start-up, the request configuration,
// the application-state notice and the main-thread executor. Its ads
// (AcornInterstitialAd, AcornRewardedAd, AcornAppOpenAd) come from the ad
// exchange (AdExchange) and show as test ads over the game (TestAdView).
//
// Events and threads. Everything runs on the engine's main thread. Ad events
// (load results and full-screen events) are raised at once, from inside the SDK
// step that produced them, until SetRaiseAdEventsOnMainThread(true); from then on
// each is queued on the engine's main-thread queue and raised at the start of the
// next frame, between frames, never inside a call the game made. Load results and
// the initialisation callback never arrive inside the call that asked for them.
//
// Every call and event is written to the trace (SdkTrace) with network kNetwork.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/Services.h"
#include "platform/sdk/AcornAdTypes.h"
#include "platform/sdk/AdExchange.h"

namespace sdk {

class AcornAds {
 public:
  static constexpr const char* kNetwork = "Acorn";
  // The network's published test units: 38 characters, the publisher prefix, a
  // 16-digit publisher number, a slash and a 10-digit unit number. They always fill.
  static constexpr const char* kTestBannerUnit = "acorn-test-0000000000000001/1000000001";
  static constexpr const char* kTestInterstitialUnit = "acorn-test-0000000000000001/2000000002";
  static constexpr const char* kTestRewardedUnit = "acorn-test-0000000000000001/3000000003";
  static constexpr const char* kTestAppOpenUnit = "acorn-test-0000000000000001/4000000004";
  static const std::vector<std::string>& TestUnits();

  static AcornAds& Get();

  // Pauses the app while a full-screen ad is up; only one phone platform honours
  // it, so on this desktop build it is recorded and traced, nothing more.
  void SetAppPauseOnBackground(bool on);
  bool appPauseOnBackground() const { return pauseOnBackground_; }
  // Installs the configuration for every later request.
  void SetRequestConfiguration(const AcornRequestConfiguration& configuration);
  const AcornRequestConfiguration& requestConfiguration() const { return configuration_; }
  // Raise ad events on the main thread between frames (see the file comment).
  void SetRaiseAdEventsOnMainThread(bool on);
  bool raisesAdEventsOnMainThread() const { return onMainThread_; }

  // Starts the SDK; `done` runs once, during the next frame, with every adapter ready.
  void Initialize(std::function<void(const AcornInitializationStatus&)> done);
  bool initialized() const { return initialized_; }

  // Adds a handler of the application-state notice; returns its id for removal.
  int AddAppStateChangedHandler(std::function<void(AcornAppState)> handler);
  void RemoveAppStateChangedHandler(int id);
  // Raises the application-state notice now (the stand-ins' host calls it on the engine's pause notice).
  void NotifyAppState(AcornAppState state);

  // Main-thread executor: runs `action` during the next frame.
  void MainThreadExecute(std::function<void()> action);

  // The screen's orientation now, as an app-open load wants it.
  static AcornScreenOrientation ScreenOrientation();

  // Test double hook: while it returns true for a load, that load's callback gets
  // neither an ad nor an error (what a faulty network layer can do).
  std::function<bool(const AdLoadRequest&)> deliverNothing;

  // Forgets the configuration, handlers, start-up and queued events. For a new run or test.
  void Reset();

  // --- Used by the SDK's ads. ---
  // Raises an ad event under the main-thread option.
  void RaiseAdEvent(std::function<void()> event);
  // Runs `action` during the next frame unless the SDK was reset in between.
  void Later(std::function<void()> action);
  // Traces a call (placement: the current scope's) or, given `asked`, an event
  // of the call made for that placement (empty: none).
  void Trace(const std::string& event, const std::string& format, const std::string& unit,
             nlohmann::json fields = nlohmann::json::object(),
             const std::optional<std::string>& asked = std::nullopt) const;
  // Makes the exchange know the test units (it forgets them on its Reset).
  void RegisterTestUnits() const;

 private:
  // Made by the engine's services (Get), posting to that engine's main-thread queue.
 public:
  explicit AcornAds(engine::Services& services) : queue_(&services.Get<engine::MainThreadQueue>()) {}

 private:
  engine::MainThreadQueue* queue_;
  bool pauseOnBackground_ = false;
  bool onMainThread_ = false;
  bool initialized_ = false;
  AcornRequestConfiguration configuration_;
  std::vector<std::pair<int, std::function<void(AcornAppState)>>> appStateHandlers_;
  int nextHandlerId_ = 1;
  std::uint64_t generation_ = 0;
};

}  // namespace sdk
