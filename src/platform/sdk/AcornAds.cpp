/*
 * Holds the ad network's settings, start-up state and app-state handlers, and decides when
 * callbacks run. Later posts work to the engine's main-thread queue; RaiseAdEvent either calls an
 * event at once or hands it to Later. Reset moves on to a new generation, which makes work queued
 * before it do nothing when its turn comes.
 */
#include "platform/sdk/AcornAds.h"

#include "platform/engine/MainThreadQueue.h"
#include "platform/render/Screen.h"
#include "platform/sdk/SdkHost.h"
#include "platform/sdk/SdkTrace.h"

namespace sdk {

const char* AcornAppStateName(AcornAppState state) {
  return state == AcornAppState::Foreground ? "Foreground" : "Background";
}

const char* AcornScreenOrientationName(AcornScreenOrientation o) {
  return o == AcornScreenOrientation::Landscape ? "Landscape" : "Portrait";
}

const std::vector<std::string>& AcornAds::TestUnits() {
  static const std::vector<std::string> units{kTestBannerUnit, kTestInterstitialUnit, kTestRewardedUnit,
                                              kTestAppOpenUnit};
  return units;
}

AcornAds& AcornAds::Get() { return engine::Services::Current().Get<AcornAds>(); }

void AcornAds::Trace(const std::string& event, const std::string& format, const std::string& unit,
                     nlohmann::json fields, const std::optional<std::string>& asked) const {
  // An empty `asked` differs from a missing one: with a missing one the last flag is true and the
  // current scope's placement applies, with an empty one the event belongs to no placement.
  SdkTrace::Get().Write({kNetwork, event, format, unit, asked.value_or(""), std::move(fields), !asked});
}

void AcornAds::SetAppPauseOnBackground(bool on) {
  pauseOnBackground_ = on;
  Trace("set_app_pause_on_background", {}, {}, {{"on", on}});
}

void AcornAds::SetRequestConfiguration(const AcornRequestConfiguration& configuration) {
  configuration_ = configuration;
  Trace("set_request_configuration", {}, {},
        {{"childDirected", configuration.TagForChildDirectedTreatment}, {"testDevices", configuration.TestDeviceIds}});
}

void AcornAds::SetRaiseAdEventsOnMainThread(bool on) {
  onMainThread_ = on;
  Trace("set_raise_ad_events_on_main_thread", {}, {}, {{"on", on}});
}

void AcornAds::Initialize(std::function<void(const AcornInitializationStatus&)> done) {
  Trace("initialize", {}, {});
  SdkHost::Ensure();
  RegisterTestUnits();
  // The flag is set in the queued step, so initialized() does not turn true inside this call, and
  // loads made before that step runs are refused.
  Later([this, done = std::move(done)] {
    initialized_ = true;
    AcornInitializationStatus status;
    status.adapters[kNetwork] = true;
    Trace("initialized", {}, {});
    if (done) done(status);
  });
}

int AcornAds::AddAppStateChangedHandler(std::function<void(AcornAppState)> handler) {
  SdkHost::Ensure();
  appStateHandlers_.emplace_back(nextHandlerId_, std::move(handler));
  // Ids start at 1 and go on counting across Reset, so an old id can't remove a handler added
  // later.
  return nextHandlerId_++;
}

void AcornAds::RemoveAppStateChangedHandler(int id) {
  std::erase_if(appStateHandlers_, [id](const auto& h) { return h.first == id; });
}

void AcornAds::NotifyAppState(AcornAppState state) {
  Trace("app_state", {}, {}, {{"state", AcornAppStateName(state)}});
  // A handler may add or remove handlers; those registered now are called.
  auto handlers = appStateHandlers_;
  for (auto& [id, h] : handlers)
    if (h) h(state);
}

void AcornAds::MainThreadExecute(std::function<void()> action) { Later(std::move(action)); }

AcornScreenOrientation AcornAds::ScreenOrientation() {
  // A square screen counts as landscape.
  return render::Screen::width() >= render::Screen::height() ? AcornScreenOrientation::Landscape
                                                             : AcornScreenOrientation::Portrait;
}

void AcornAds::RaiseAdEvent(std::function<void()> event) {
  // The option is read when the event is raised; switching it off later does not call back events
  // already queued.
  if (onMainThread_) Later(std::move(event));
  else if (event) event();
}

void AcornAds::Later(std::function<void()> action) {
  // The generation is copied now and compared when the action runs: work queued in generation 0 is
  // skipped if a Reset has made it 1.
  queue_->Post([this, generation = generation_, action = std::move(action)] {
    if (generation == generation_ && action) action();
  });
}

void AcornAds::RegisterTestUnits() const {
  for (const std::string& u : TestUnits()) AdExchange::Get().AddTestUnit(u);
}

void AcornAds::Reset() {
  // Queued actions stay in the engine's queue, but their generation no longer matches.
  ++generation_;
  pauseOnBackground_ = false;
  onMainThread_ = false;
  initialized_ = false;
  configuration_ = {};
  appStateHandlers_.clear();
  deliverNothing = nullptr;
}

}  // namespace sdk
