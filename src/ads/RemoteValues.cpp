/*
 * Fetches the settings document, spreads it over the running ad state, and answers the game's
 * requests for ads from it. Awake starts the fetch, and outcomes are held until Start has set its
 * first-frame flags; then ApplyRemoteSettings parses the document into LoadRemoteValues and
 * updates identifiers, timers and RAM gate. Each ad request opens a decision record first, passes
 * its switch and gates, and hands over to a network controller, with the decision kept current by
 * a Scope. Interstitials may also wait behind a loading panel, sharing one pending slot, while
 * Update advances the two pacing timers.
 */
#include "ads/RemoteValues.h"

#include <cstddef>
#include <utility>
#include <vector>

#include "ads/DeviceRamCheck.h"
#include "ads/InterstitialAdHandler.h"
#include "ads/PlacementDecisions.h"
#include "analytics/JsonEvents.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Time.h"
#include "platform/sdk/ProgressionAnalyticsService.h"
#include "platform/sdk/SdkTrace.h"

namespace {

// Writes one identifier list entry; a scene list too short for it is grown (logged).
void SetEntry(std::vector<std::string>& list, std::size_t index, const std::string& value, const char* listName) {
  // Only growth is logged. AssignAdIds() writes indexes in rising order, so a list of 1 grows to 2
  // and then to 3 and no gap is left between entries.
  if (list.size() <= index) {
    engine::Log::Warning(std::string("RemoteValues.AssignAdIds: AcornAdsController.") + listName + " has " +
                         std::to_string(list.size()) + " entries; grown to " + std::to_string(index + 1));
    list.resize(index + 1);
  }
  list[index] = value;
}

}  // namespace

// The first object to wake becomes Instance and a later one does not replace it, though it still
// fetches and persists. The fetch starts here rather than in Start, so an outcome can arrive
// before the first frame; heldOutcomes_ exists for that case.
void RemoteValues::Awake() {
  if (!Instance) Instance = this;
  FetchRemoteConfiguration();
  engine().DontDestroyOnLoad(&object());
}

void RemoteValues::Start() {
  sdk::ProgressionAnalyticsService::Get().Initialize();
  sdk::ProgressionAnalyticsService::Get().SubscribeOakImpressions();
  // These first-frame values overwrite what the scene holds. The loop flags and the panel flag are
  // also set when a document is applied, which is why earlier outcomes have to wait until this is
  // over.
  Direct_Interstitial_Call = false;
  IsCoreGameplayLoop = false;
  Menu_To_Gameplay_Loop = false;
  ShowIntersititalPanel = true;
  // Only 0 and 1 are understood; another stored number leaves AdsPurchased as the scene set it.
  int removeAds = engine().prefs().GetInt("RemoveAds");
  if (removeAds == 0) AdsPurchased = false;
  else if (removeAds == 1) AdsPurchased = true;
  // The first frame's flags are set; outcomes that arrived before it apply now, over them.
  firstFrameDone_ = true;
  // The list is emptied by the swap before the first apply. As firstFrameDone_ is already set, an
  // outcome that arrives during the loop is applied directly and does not grow the list being
  // walked.
  std::vector<sdk::ConfigOrigin> held;
  held.swap(heldOutcomes_);
  // Applied in order of arrival, so the latest outcome has the last word.
  for (sdk::ConfigOrigin origin : held) ApplyRemoteSettings(origin);
}

void RemoteValues::FetchRemoteConfiguration() {
  // On an inactive object nothing is registered or fetched, so the scene's values stay in force.
  if (!object().activeInHierarchy()) return;
  auto& service = sdk::RemoteSettingsService::Get();
  // The handler captures a Ref and not the bare pointer: the service can call it after this
  // component is gone, and then get() yields null and the outcome is dropped.
  engine::Ref<RemoteValues> self(this);
  service.AddFetchCompletedHandler([self](sdk::ConfigOrigin origin) {
    RemoteValues* r = self.get();
    if (!r) return;
    // An outcome never overtakes the first frame, which would reset what the apply sets.
    if (r->firstFrameDone_) r->ApplyRemoteSettings(origin);
    else r->heldOutcomes_.push_back(origin);
  });
  // Called after the handler is added, so that an outcome delivered at once still reaches it.
  service.FetchAsync({}, {});
}

// All three origins end in the same parse step; the switch only logs, except for Default, which
// first seeds a few values.
void RemoteValues::ApplyRemoteSettings(sdk::ConfigOrigin response) {
  engine::Log::Info("Fetched Settings");
  switch (response) {
    case sdk::ConfigOrigin::Fetched: engine::Log::Info("Downloading New Remote Values"); break;
    case sdk::ConfigOrigin::Cached: engine::Log::Info("Using Cached Remote Values"); break;
    case sdk::ConfigOrigin::Default: {
      // These values go in before the document is read, so they are what remains if the parse
      // below fails.
      LoadRemoteValues.AdBreak_Interstitial.AdBreakPanelTimer = 20;
      LoadRemoteValues.AdBreak_Interstitial.AdBreakAdTimer = 30;
      LoadRemoteValues.Other_Varibles.Min_Total_RAM = 2048;
      LoadRemoteValues.Other_Varibles.Available_RAM_Threshold = 300;
      CheckInternet = false;
      // The thresholds are pushed and measured here as well because
      // GetServerPlacementInfoResponse() returns early on a bad document and would then not reach
      // its own gate update.
      if (DeviceRamCheck* gate = DeviceRamCheck::Instance.get()) {
        gate->deviceMemNeeded = 2048;
        gate->No_Ads_Threshold = 300;
        gate->Native_RAM_Check();
      }
      engine::Log::Info("Using Default Remote Values");
      break;
    }
  }
  GetServerPlacementInfoResponse();
}

void RemoteValues::GetServerPlacementInfoResponse() {
  // The built-in document is passed as the fallback for the key, so a run without a remote
  // document still parses a complete set of values.
  std::string text = sdk::RemoteSettingsService::Get().GetJson(kRemoteKey, RemoteValuesParser::kBuiltInDocument);
  RemoteValuesParseResult parsed = RemoteValuesParser::Parse(text, LoadRemoteValues);
  // Leaves before any derived state changes: identifiers, loop flags, timers, panel settings and
  // gate thresholds keep what they had.
  if (!parsed.ok) {
    engine::Log::Error(std::string("RemoteValues: the \"") + kRemoteKey +
                       "\" document was not applied: " + parsed.error);
    return;
  }
  // Rejected entries do not stop the apply; they are summed up in one warning and the work goes on
  // with the rest.
  if (parsed.rejected > 0)
    engine::Log::Warning("RemoteValues: \"" + std::string(kRemoteKey) + "\": " + parsed.Summary());

  // Runs after the parse because it copies out of LoadRemoteValues.
  AssignAdIds();
  IsCoreGameplayLoop = LoadRemoteValues.Other_Varibles.CoreGameplayLoop;
  Menu_To_Gameplay_Loop = LoadRemoteValues.Other_Varibles.Menu_To_Gameplay;

  // The delay-ad timer starts with ShowAdNow set, so the first interstitial after
  // an apply is not held back; the accumulators are left as they are.
  if (LoadRemoteValues.DelayAds_Work.DelayTimer) {
    // This flag lets Update() count; the limit beside it is in seconds.
    timerStartedDelayAdTimer = true;
    timeToCompleteDelayAdTimer = LoadRemoteValues.DelayAds_Work.AdsDelay_Timer;
    ShowAdNow = true;
  }
  // Unlike the delay timer, no finished flag is set here, so the first interstitial has to wait
  // for the full time. Initial_GearUp_Complete is not cleared either: a later apply does not start
  // a wait that is already over, and only ResetInitialAdAdTimer() does.
  if (LoadRemoteValues.Initial_GearUpTimerWork.InitialTimer) {
    timerStartedInitialAdTimer = true;
    timeToComplete_InitialAdTimer = LoadRemoteValues.Initial_GearUpTimerWork.InitialDelay_Timer;
  }
  ShowIntersititalPanel = LoadRemoteValues.Interstitial_LoadingPanel.ShowPanel;
  // The wait before the show is 0.3 s shorter than the panel time in the document: 3 becomes 2.7.
  // PlacementInspector adds the same 0.3 back for display, so change both together.
  TimeAfterShowAd = LoadRemoteValues.Interstitial_LoadingPanel.Interstitial_AdTimer - 0.3f;

  if (DeviceRamCheck* gate = DeviceRamCheck::Instance.get()) {
    // Both thresholds go in before the check, so that Ram_Ok is judged by the new ones.
    // RestartPlacement() relies on this stored answer and does not measure again.
    gate->deviceMemNeeded = LoadRemoteValues.Other_Varibles.Min_Total_RAM;
    gate->No_Ads_Threshold = LoadRemoteValues.Other_Varibles.Available_RAM_Threshold;
    gate->Native_RAM_Check();
  }
}

void RemoteValues::AssignAdIds() {
  // References into LoadRemoteValues, not copies; the controllers receive their own strings by
  // assignment.
  const remote::AcornIds& acorn = LoadRemoteValues.AdIds.AcornIds;
  const remote::OakIds& oak = LoadRemoteValues.AdIds.OakIds;
  // TestAds keeps the Acorn lists as the scene has them. It has no effect on the Oak identifiers
  // below.
  if (AcornAdsController* a = AcornManager.get(); a && !TestAds) {
    // The index is the order in which the identifiers are tried, so Id1 must land in entry 0.
    SetEntry(a->Acorn_Banner_Ids, 0, acorn.AcornBannerId1, "Acorn_Banner_Ids");
    SetEntry(a->Acorn_Banner_Ids, 1, acorn.AcornBannerId2, "Acorn_Banner_Ids");
    SetEntry(a->Acorn_Banner_Ids, 2, acorn.AcornBannerId3, "Acorn_Banner_Ids");
    SetEntry(a->Acorn_SquareBanner_Ids, 0, acorn.AcornSquareBannerId1, "Acorn_SquareBanner_Ids");
    SetEntry(a->Acorn_SquareBanner_Ids, 1, acorn.AcornSquareBannerId2, "Acorn_SquareBanner_Ids");
    SetEntry(a->Acorn_SquareBanner_Ids, 2, acorn.AcornSquareBannerId3, "Acorn_SquareBanner_Ids");
    SetEntry(a->Acorn_Interstitial_Id, 0, acorn.AcornIntersitialId1, "Acorn_Interstitial_Id");
    SetEntry(a->Acorn_Interstitial_Id, 1, acorn.AcornIntersitialId2, "Acorn_Interstitial_Id");
    SetEntry(a->Acorn_Interstitial_Id, 2, acorn.AcornIntersitialId3, "Acorn_Interstitial_Id");
    SetEntry(a->Acorn_Rewarded_Id, 0, acorn.AcornRewardedId1, "Acorn_Rewarded_Id");
    SetEntry(a->Acorn_Rewarded_Id, 1, acorn.AcornRewardedId2, "Acorn_Rewarded_Id");
    SetEntry(a->Acorn_Rewarded_Id, 2, acorn.AcornRewardedId3, "Acorn_Rewarded_Id");
    SetEntry(a->Acorn_AppOpen_Id, 0, acorn.AcornAppOpenId, "Acorn_AppOpen_Id");
  }
  // A controller that is not set is skipped and does not affect the other network.
  if (OakMediationController* o = OAKManager.get()) {
    o->BannerAdUnitId = oak.OakBannerId;
    o->InterstitialAdUnitId = oak.OakIntersitialId;
    o->RewardedAdUnitId = oak.OakRewardedId;
    o->MRecAdUnitId = oak.OakMRecId;
  }
}

// The methods from here on share one pattern: pick the record and pass it on with a decision name.
// That name is normally the record's key, letter for letter, because PlacementInspector looks
// decisions up by the key.
void RemoteValues::MainMenuPlay_Interstitial_Ad() {
  engine::Log::Debug("RemoteValues.MainMenuPlay_Interstitial_Ad");
  const auto& r = LoadRemoteValues.Interstitial.MainMenuPlay_Interstitial;
  InterstitialPlacement(r, "MainMenuPlay_Interstitial");
}
void RemoteValues::PauseButton_Interstitial_Ad() {
  engine::Log::Debug("RemoteValues.PauseButton_Interstitial_Ad");
  const auto& r = LoadRemoteValues.Interstitial.PauseButton_Interstitial;
  InterstitialPlacement(r, "PauseButton_Interstitial");
}
void RemoteValues::PauseHome_Interstitial_Ad() {
  engine::Log::Debug("RemoteValues.PauseHome_Interstitial_Ad");
  const auto& r = LoadRemoteValues.Interstitial.PauseHome_Interstitial;
  InterstitialPlacement(r, "PauseHome_Interstitial");
}
void RemoteValues::GameOverStart_Interstitial_Ad() {
  engine::Log::Debug("RemoteValues.GameOverStart_Interstitial_Ad");
  // The record is called GameOverScreen although the method says GameOverStart; the decision
  // follows the record.
  const auto& r = LoadRemoteValues.Interstitial.GameOverScreen_Interstitial;
  InterstitialPlacement(r, "GameOverScreen_Interstitial");
}
void RemoteValues::GameOverHome_Interstitial_Ad() {
  engine::Log::Debug("RemoteValues.GameOverHome_Interstitial_Ad");
  const auto& r = LoadRemoteValues.Interstitial.GameOverHome_Interstitial;
  InterstitialPlacement(r, "GameOverHome_Interstitial");
}
void RemoteValues::GarageSelection_Interstitial_Ad() {
  engine::Log::Debug("RemoteValues.GarageSelection_Interstitial_Ad");
  const auto& r = LoadRemoteValues.Interstitial.GarageSelection_Interstitial;
  InterstitialPlacement(r, "GarageSelection_Interstitial");
}
void RemoteValues::ModeSelection_Interstitial_Ad() {
  engine::Log::Debug("RemoteValues.ModeSelection_Interstitial_Ad");
  const auto& r = LoadRemoteValues.Interstitial.ModeSelection_Interstitial;
  InterstitialPlacement(r, "ModeSelection_Interstitial");
}
void RemoteValues::LevelSelection_Interstitial_Ad() {
  engine::Log::Debug("RemoteValues.LevelSelection_Interstitial_Ad");
  const auto& r = LoadRemoteValues.Interstitial.LevelSelection_Interstitial;
  InterstitialPlacement(r, "LevelSelection_Interstitial");
}
void RemoteValues::EnvironmentSelection_Interstitial_Ad() {
  engine::Log::Debug("RemoteValues.EnvironmentSelection_Interstitial_Ad");
  const auto& r = LoadRemoteValues.Interstitial.EnvironmentSelection_Interstitial;
  InterstitialPlacement(r, "EnvironmentSelection_Interstitial");
}
void RemoteValues::CharacterSelection_Interstitial_Ad() {
  engine::Log::Debug("RemoteValues.CharacterSelection_Interstitial_Ad");
  const auto& r = LoadRemoteValues.Interstitial.CharacterSelection_Interstitial;
  InterstitialPlacement(r, "CharacterSelection_Interstitial");
}
void RemoteValues::Back_LevelToMode_Interstitial_Ad() {
  engine::Log::Debug("RemoteValues.Back_LevelToMode_Interstitial_Ad");
  const auto& r = LoadRemoteValues.Interstitial.Back_LevelToMode_Interstitial;
  InterstitialPlacement(r, "Back_LevelToMode_Interstitial");
}
void RemoteValues::Back_ModeToGarage_Interstitial_Ad() {
  engine::Log::Debug("RemoteValues.Back_ModeToGarage_Interstitial_Ad");
  const auto& r = LoadRemoteValues.Interstitial.Back_ModeToGarage_Interstitial;
  InterstitialPlacement(r, "Back_ModeToGarage_Interstitial");
}
void RemoteValues::Back_GarageToMainMenu_Interstitial_Ad() {
  engine::Log::Debug("RemoteValues.Back_GarageToMainMenu_Interstitial_Ad");
  const auto& r = LoadRemoteValues.Interstitial.Back_GarageToMainMenu_Interstitial;
  InterstitialPlacement(r, "Back_GarageToMainMenu_Interstitial");
}
void RemoteValues::ExitButton_Interstitial_Ad() {
  engine::Log::Debug("RemoteValues.ExitButton_Interstitial_Ad");
  const auto& r = LoadRemoteValues.Interstitial.ExitButton_Interstitial;
  InterstitialPlacement(r, "ExitButton_Interstitial");
}
void RemoteValues::GameOverNext_Interstitial_Ad() {
  engine::Log::Debug("RemoteValues.GameOverNext_Interstitial_Ad");
  const auto& r = LoadRemoteValues.Interstitial.GameOverNext_Interstitial;
  InterstitialPlacement(r, "GameOverNext_Interstitial");
}
void RemoteValues::GameOverNextToGarage_Interstitial_Ad() {
  engine::Log::Debug("RemoteValues.GameOverNextToGarage_Interstitial_Ad");
  const auto& r = LoadRemoteValues.Interstitial.GameOverNextToGarage_Interstitial;
  InterstitialPlacement(r, "GameOverNextToGarage_Interstitial");
}
// The caller's name only reaches the debug log. Decision and event use the fixed
// "_DC_Interstitial", the name DecisionNames() in the inspector expects, so separate callers share
// one row there.
void RemoteValues::DirectControlled_Interstitial_Ad(const std::string& placementName) {
  engine::Log::Debug("RemoteValues.DirectControlled_Interstitial_Ad " + placementName);
  const auto& r = LoadRemoteValues.Interstitial.DirectControlled_Interstitial;
  InterstitialPlacement(r, "_DC_Interstitial");
}
// The record lives in the Rewarded section, but the decision name ends in "_Interstitial"; the
// inspector makes the same swap of endings to find it.
void RemoteValues::GameCompleteRestart_Interstitial_Ad() {
  engine::Log::Debug("RemoteValues.GameCompleteRestart_Interstitial_Ad");
  RestartPlacement(LoadRemoteValues.Rewarded.GameCompleteRestart_Rewarded, "GameCompleteRestart_Interstitial");
}
void RemoteValues::GameFailedRestart_Interstitial_Ad() {
  engine::Log::Debug("RemoteValues.GameFailedRestart_Interstitial_Ad");
  RestartPlacement(LoadRemoteValues.Rewarded.GameFailedRestart_Rewarded, "GameFailedRestart_Interstitial");
}
void RemoteValues::PauseRestart_Interstitial_Ad() {
  engine::Log::Debug("RemoteValues.PauseRestart_Interstitial_Ad");
  RestartPlacement(LoadRemoteValues.Rewarded.PauseRestart_Rewarded, "PauseRestart_Interstitial");
}

// Opens the decision before any test, so that a refused request leaves a record too.
void RemoteValues::InterstitialPlacement(const remote::PlainPlacement& record, const std::string& placementName) {
  PlacementDecisions& decisions = PlacementDecisions::Get();
  const std::uint64_t id = decisions.Ask(placementName, "interstitial");
  // The switch comes before the RAM gate, so a placement that is off costs no memory measurement.
  if (!record.AdStatus) return decisions.Decide(id, AdOutcome::SwitchOff);
  // Makes this request the current one until the function returns. Call_Interstitial_Ad() takes no
  // id and finds the request only through this scope.
  PlacementDecisions::Scope scope(id);
  Call_Interstitial_Ad(record.AdType, placementName);
}

// The short path for restart buttons: no fresh measurement, no pacing timers, no loading panel and
// no pending slot. The show call is made before this function returns.
void RemoteValues::RestartPlacement(const remote::PlainPlacement& record, const std::string& placementName) {
  PlacementDecisions& decisions = PlacementDecisions::Get();
  const std::uint64_t id = decisions.Ask(placementName, "interstitial");
  if (!record.AdStatus) return decisions.Decide(id, AdOutcome::SwitchOff);
  // The gate's last answer counts here; no new measurement is taken.
  if (!DeviceRamCheck::Instance || !DeviceRamCheck::Instance->Ram_Ok) return decisions.Decide(id, AdOutcome::RamGate);
  // Opened only after the refusals above, which name the id themselves; from here on the
  // controller's show call runs with this decision current.
  PlacementDecisions::Scope scope(id);
  // Only the exact tag "Acorn" selects the first network; other values fall through to the second.
  if (record.AdType == "Acorn") {
    if (AcornManager) AcornManager->ShowInterstitialAd();
    JsonEvents::Log_JsonEvents_Ad_Event(JsonEvents::AdFormat::Acorn_Rewarded, placementName);
  } else {
    if (OAKManager) OAKManager->ShowInterstitial();
    JsonEvents::Log_JsonEvents_Ad_Event(JsonEvents::AdFormat::Oak_Rewarded, placementName);
  }
}

// Does nothing when the handler or its panel is missing, so a scene without a loading panel can
// still show interstitials.
void RemoteValues::SetPanelActive(bool active) {
  if (InterstitialAdHandler* h = InterstitialAdHandler::Instance.get())
    if (engine::Object* panel = h->InterBreakPanel.get()) panel->SetActive(active);
}

// The common path of the paced interstitials. The tests run in a fixed order and the first that
// fails names the outcome: RAM gate, gear-up timer, delay-ad timer. A request that passes fills
// the pending slot and starts the waiting routine; nothing is shown from here directly. The caller
// must have opened a Scope, since each refusal goes to the current decision.
void RemoteValues::Call_Interstitial_Ad(std::string Adtype, std::string PlacementName) {
  DeviceRamCheck* gate = DeviceRamCheck::Instance.get();
  if (!gate) return PlacementDecisions::DecideCurrent(AdOutcome::RamGate);
  // Measures afresh, because free memory can have changed since the last request.
  gate->Native_RAM_Check();
  if (!gate->Ram_Ok) return PlacementDecisions::DecideCurrent(AdOutcome::RamGate);
  // Copied here and not on apply, so the flag follows the document only once a request has passed
  // the RAM gate.
  CheckInternet = LoadRemoteValues.Other_Varibles.Check_Device_Internet;
  if (LoadRemoteValues.Initial_GearUpTimerWork.InitialTimer) {
    // Refused requests return before the pending slot is touched, so an earlier interstitial that
    // is still waiting goes ahead.
    if (!Initial_GearUp_Complete) return PlacementDecisions::DecideCurrent(AdOutcome::GearUpTimer);
    if (LoadRemoteValues.DelayAds_Work.DelayTimer && !ShowAdNow)
      return PlacementDecisions::DecideCurrent(AdOutcome::DelayAdTimer);
  }
  // The pending interstitial: a later request overwrites both before an earlier one shows.
  if (pendingDecision_ != PlacementDecisions::Current())
    PlacementDecisions::Get().Decide(pendingDecision_, AdOutcome::Replaced);
  // From here the slot belongs to this request. If request 5 is waiting when 6 arrives, 5 is
  // closed as Replaced and 6 is what the routine will find.
  pendingDecision_ = PlacementDecisions::Current();
  // The routine reads these members after its wait, not arguments, so the tag and name always have
  // to be changed together with pendingDecision_.
  Intersitital_Adtype = std::move(Adtype);
  Intersitital_PlacementName = std::move(PlacementName);
  // Each request starts a routine of its own, even while another is waiting; the first to finish
  // its wait stops the others.
  if (ShowIntersititalPanel) {
    StartRoutine(Show_Intersitital_Ad_Now(), "Show_Intersitital_Ad_Now");
    SetPanelActive(true);
  } else {
    // The routine waits for this member, so zero removes the delay. It stays zero until the next
    // apply sets it again.
    TimeAfterShowAd = 0;
    StartRoutine(Show_Intersitital_Ad_Now(), "Show_Intersitital_Ad_Now");
    SetPanelActive(false);
  }
}

// Waits, then shows whatever the pending slot holds at that moment, which may be a later request
// than the one that started it. The wait is measured in real time, not in game time.
engine::Routine RemoteValues::Show_Intersitital_Ad_Now() {
  co_await engine::WaitForSecondsRealtime{TimeAfterShowAd};
  {
    // The exchange takes the decision and leaves 0 in the slot, so the next request does not mark
    // one already handled as Replaced. The surrounding block ends the scope before the routine
    // stops itself.
    PlacementDecisions::Scope scope(std::exchange(pendingDecision_, 0));
    // Uses the gate's stored answer, which another check may have changed during the wait; no new
    // measurement is taken.
    if (DeviceRamCheck::Instance && DeviceRamCheck::Instance->Ram_Ok) {
      // Names the placement for the trace while the network call below runs.
      sdk::SdkTrace::PlacementScope trace(Intersitital_PlacementName);
      // Three ways by exact tag: "Acorn", "TimerAd", and for other values the second network.
      if (Intersitital_Adtype == "Acorn") {
        if (AcornManager) AcornManager->ShowInterstitialAd();
        JsonEvents::Log_JsonEvents_Ad_Event(JsonEvents::AdFormat::Acorn_Interstitial, Intersitital_PlacementName);
      } else if (Intersitital_Adtype == "TimerAd") {
        PlacementDecisions::DecideCurrent(AdOutcome::TimerAd);
        Show_Timer_Interstitial();
      } else {
        if (OAKManager) OAKManager->ShowInterstitial();
        JsonEvents::Log_JsonEvents_Ad_Event(JsonEvents::AdFormat::Oak_Interstitial, Intersitital_PlacementName);
      }
    } else {
      // Gives the request an outcome even when the gate closed between asking and showing;
      // otherwise it would stay listed as waiting.
      PlacementDecisions::DecideCurrent(AdOutcome::RamGate);
    }
  }
  // Every waiting request ends here: two requests within the wait give one show.
  StopRoutine("Show_Intersitital_Ad_Now");
}

void RemoteValues::Show_Timer_Interstitial() {}

// Starts a new wait between interstitials: with ShowAdNow cleared, Update() counts from 0 again.
// It counts only while timerStartedDelayAdTimer is set, so without that flag ShowAdNow stays
// false.
void RemoteValues::ResetDelayAdTimer() {
  ShowAdNow = false;
  currentTimeDelayAdTimer = 0;
  Direct_Interstitial_Call = false;
}

// The same for the gear-up wait: Call_Interstitial_Ad() refuses again until the full time has
// passed, provided the timer is switched on in the document.
void RemoteValues::ResetInitialAdAdTimer() {
  Initial_GearUp_Complete = false;
  currentTimeInitialAdTimer = 0;
  Direct_Interstitial_Call = false;
}

// Advances both timers by the frame time. Each counts only while it is started and not yet
// finished, so once its flag is set it rests until a reset clears the flag.
void RemoteValues::Update() {
  const float dt = engine::Time::deltaTime();
  if (timerStartedDelayAdTimer && !ShowAdNow) {
    currentTimeDelayAdTimer += dt;
    // With a limit of 30 and 29.99 counted, a frame of 0.02 s reaches 30.01: the flag is set, and
    // the surplus is dropped rather than carried into the next wait.
    if (currentTimeDelayAdTimer >= timeToCompleteDelayAdTimer) {
      ShowAdNow = true;
      currentTimeDelayAdTimer = 0;
    }
  }
  if (timerStartedInitialAdTimer && !Initial_GearUp_Complete) {
    currentTimeInitialAdTimer += dt;
    // Sets a flag of its own, separate from ShowAdNow: the two timers run side by side, and
    // neither waits for the other to finish.
    if (currentTimeInitialAdTimer >= timeToComplete_InitialAdTimer) {
      Initial_GearUp_Complete = true;
      currentTimeInitialAdTimer = 0;
    }
  }
}
// Defines one method per placement, with record, log text and decision name all made from the same
// word. Revive gives Revive_Rewarded_Ad(), which reads Rewarded.Revive_Rewarded and asks as
// "Revive_Rewarded". When the switch is off the method returns without running the callback, so no
// reward is given. The scope object must live until the call has returned, because
// Call_Rewarded_Ad() reports to the current decision.
#define RG_REWARDED_PLACEMENT(Name)                                                        \
  void RemoteValues::Name##_Rewarded_Ad(std::function<void()> RewardCallBack) {            \
    engine::Log::Debug("RemoteValues." #Name "_Rewarded_Ad");                              \
    const remote::PlainPlacement& r = LoadRemoteValues.Rewarded.Name##_Rewarded;           \
    const std::uint64_t id = PlacementDecisions::Get().Ask(#Name "_Rewarded", "rewarded"); \
    if (!r.AdStatus) return PlacementDecisions::Get().Decide(id, AdOutcome::SwitchOff);    \
    PlacementDecisions::Scope decision(id);                                                \
    Call_Rewarded_Ad(r.AdType, std::move(RewardCallBack), #Name "_Rewarded");              \
  }
// The three restart records and DirectControlled are left out of this list, as they have methods
// of their own. An entry without a matching member in remote::Rewarded does not compile.
RG_REWARDED_PLACEMENT(ModeSelection3x)
RG_REWARDED_PLACEMENT(DailyReward2x)
RG_REWARDED_PLACEMENT(ShopPanelFreeCoins)
RG_REWARDED_PLACEMENT(UnlockMission)
RG_REWARDED_PLACEMENT(FuelGameplay)
RG_REWARDED_PLACEMENT(TimeGameplay)
RG_REWARDED_PLACEMENT(HealthGameplay)
RG_REWARDED_PLACEMENT(FreeCoinsVehicleSelection)
RG_REWARDED_PLACEMENT(TryCarVideo)
RG_REWARDED_PLACEMENT(UnlockTrialCar)
RG_REWARDED_PLACEMENT(SkipMissionGameFailed)
RG_REWARDED_PLACEMENT(MissionComplete2xReward)
RG_REWARDED_PLACEMENT(SkipMissionGamePlay)
RG_REWARDED_PLACEMENT(Revive)
RG_REWARDED_PLACEMENT(UnlockVehicle)
#undef RG_REWARDED_PLACEMENT

void RemoteValues::Call_Rewarded_Ad(const std::string& Adtype, std::function<void()> RewardedCallBack,
                                    const std::string& PlacementName) {
  // Rewarded ads pass the RAM gate only; the pacing timers and the loading panel do not apply to
  // them.
  DeviceRamCheck* gate = DeviceRamCheck::Instance.get();
  if (!gate) return PlacementDecisions::DecideCurrent(AdOutcome::RamGate);
  gate->Native_RAM_Check();
  if (!gate->Ram_Ok) return PlacementDecisions::DecideCurrent(AdOutcome::RamGate);
  sdk::SdkTrace::PlacementScope scope(PlacementName);
  if (Adtype == "Acorn") {
    // The callback is moved into the controller, which alone can run it from then on; this class
    // does not grant the reward itself.
    if (AcornManager) AcornManager->ShowRewardedAd(std::move(RewardedCallBack));
    JsonEvents::Log_JsonEvents_Ad_Event(JsonEvents::AdFormat::Acorn_Rewarded, PlacementName);
  } else {
    if (OAKManager) OAKManager->ShowRewardedAd(std::move(RewardedCallBack));
    JsonEvents::Log_JsonEvents_Ad_Event(JsonEvents::AdFormat::Oak_Rewarded, PlacementName);
  }
}

void RemoteValues::DirectControlled_Rewarded_Ad(std::function<void()> RewardCallBack,
                                                const std::string& placementName) {
  engine::Log::Debug("RemoteValues.DirectControlled_Rewarded_Ad");
  const remote::PlainPlacement& r = LoadRemoteValues.Rewarded.DirectControlled_Rewarded;
  // Worked out before anything else because the decision name contains the network: "Shop" becomes
  // "Shop_Acorn_DC_Rewarded" or "Shop_Oak_DC_Rewarded".
  const bool acorn = r.AdType == "Acorn";
  const std::string logged = placementName + (acorn ? "_Acorn_DC_Rewarded" : "_Oak_DC_Rewarded");
  PlacementDecisions& decisions = PlacementDecisions::Get();
  const std::uint64_t id = decisions.Ask(logged, "rewarded");
  // As with the other rewarded ads, the switch is tested before memory is measured.
  if (!r.AdStatus) return decisions.Decide(id, AdOutcome::SwitchOff);
  DeviceRamCheck* gate = DeviceRamCheck::Instance.get();
  if (!gate) return decisions.Decide(id, AdOutcome::RamGate);
  gate->Native_RAM_Check();
  if (!gate->Ram_Ok) return decisions.Decide(id, AdOutcome::RamGate);
  // This method calls the controllers itself instead of using Call_Rewarded_Ad(), so it opens its
  // scope after the gate and names the id in each refusal above.
  PlacementDecisions::Scope scope(id);
  if (acorn) {
    if (AcornManager) AcornManager->ShowRewardedAd(std::move(RewardCallBack));
    JsonEvents::Log_JsonEvents_Ad_Event(JsonEvents::AdFormat::Acorn_Rewarded, logged);
  } else {
    if (OAKManager) OAKManager->ShowRewardedAd(std::move(RewardCallBack));
    JsonEvents::Log_JsonEvents_Ad_Event(JsonEvents::AdFormat::Oak_Rewarded, logged);
  }
}

// Has no record in the document, so there is no switch and no tag: the RAM gate is the only
// condition and the second network is always used. "Shop" is logged as "Shop_Direct_Oak_Rewarded".
void RemoteValues::Show_Direct_Rewarded_Video(std::function<void()> RewardCallBack, const std::string& PlacementName) {
  engine::Log::Debug("RemoteValues.Show_Direct_Rewarded_Video " + PlacementName);
  const std::string logged = PlacementName + "_Direct_Oak_Rewarded";
  PlacementDecisions& decisions = PlacementDecisions::Get();
  const std::uint64_t id = decisions.Ask(logged, "rewarded");
  DeviceRamCheck* gate = DeviceRamCheck::Instance.get();
  if (!gate) return decisions.Decide(id, AdOutcome::RamGate);
  gate->Native_RAM_Check();
  if (!gate->Ram_Ok) return decisions.Decide(id, AdOutcome::RamGate);
  PlacementDecisions::Scope scope(id);
  if (OAKManager) OAKManager->ShowRewardedAd(std::move(RewardCallBack));
  JsonEvents::Log_JsonEvents_Ad_Event(JsonEvents::AdFormat::Oak_Rewarded, logged);
}

// Returns at once; the review flow goes on in the routine.
void RemoteValues::RateUs() {
  engine::Log::Debug("RemoteValues.RateUs");
  StartRoutine(RequestReviews(), "RequestReviews");
}

engine::Routine RemoteValues::RequestReviews() {
  // Held in a member, so the manager stays alive across both waits below. A new call replaces it
  // with a fresh one.
  _reviewManager = std::make_shared<sdk::ReviewManager>();
  auto request = _reviewManager->RequestReviewFlow();
  co_await engine::WaitFor{request->operation};
  // Leaves quietly on an error or a missing ticket; the ticket is dereferenced below, so it has to
  // exist.
  if (request->error() != sdk::ReviewErrorCode::None || !request->ticket()) co_return;
  // Kept in a member until the launch has finished, then released, so a ticket is used for one
  // launch only.
  _reviewInfo = request->ticket();
  auto launch = _reviewManager->LaunchReviewFlow(*_reviewInfo);
  co_await engine::WaitFor{launch->operation};
  // Whether a dialog showed is the review service's own choice; the result is not read.
  _reviewInfo.reset();
}

// The common path of the app-open placements. Here the RAM gate comes before the switch, the
// reverse of the interstitials: a placement that is off is still measured for, and with the gate
// closed it is recorded as RamGate rather than SwitchOff.
void RemoteValues::AppOpenPlacement(const remote::PlainPlacement& record, const char* placementName) {
  PlacementDecisions& decisions = PlacementDecisions::Get();
  const std::uint64_t id = decisions.Ask(placementName, "app_open");
  DeviceRamCheck* gate = DeviceRamCheck::Instance.get();
  if (!gate) return decisions.Decide(id, AdOutcome::RamGate);
  gate->Native_RAM_Check();
  if (!gate->Ram_Ok) return decisions.Decide(id, AdOutcome::RamGate);
  if (!record.AdStatus) return decisions.Decide(id, AdOutcome::SwitchOff);
  // Only the first network has app-open ads; the tag decides the event alone.
  PlacementDecisions::Scope scope(id);
  if (AcornManager) AcornManager->ShowAppOpenAd();
  // An exact match in capitals; it skips the event only, since the ad has already been requested.
  if (record.AdType == "OAK") return;
  JsonEvents::Log_JsonEvents_Ad_Event(JsonEvents::AdFormat::AppOpen, placementName);
}

// The names given here are the record keys plus "_Ad", the form DecisionNames() builds for this
// section.
void RemoteValues::OnPause_AppOpen_Ad() {
  AppOpenPlacement(LoadRemoteValues.AppOpen.OnPause_AppOpen, "OnPause_AppOpen_Ad");
}
void RemoteValues::RateUs_AppOpen_Ad() {
  AppOpenPlacement(LoadRemoteValues.AppOpen.RateUs_AppOpen, "RateUs_AppOpen_Ad");
}
void RemoteValues::MoreGames_AppOpen_Ad() {
  AppOpenPlacement(LoadRemoteValues.AppOpen.MoreGames_AppOpen, "MoreGames_AppOpen_Ad");
}
void RemoteValues::CrossPromo_AppOpen_Ad() {
  AppOpenPlacement(LoadRemoteValues.AppOpen.CrossPromo_AppOpen, "CrossPromo_AppOpen_Ad");
}
void RemoteValues::PrivacyPolicy_AppOpen_Ad() {
  AppOpenPlacement(LoadRemoteValues.AppOpen.PrivacyPolicy_AppOpen, "PrivacyPolicy_AppOpen_Ad");
}

// Shows an app-open ad without a record: no switch, no tag and no analytics event. Its decision
// name matches no key of the document, so the inspector has no row for it.
void RemoteValues::ShowAppOpenAd() {
  PlacementDecisions& decisions = PlacementDecisions::Get();
  const std::uint64_t id = decisions.Ask("ShowAppOpenAd", "app_open");
  DeviceRamCheck* gate = DeviceRamCheck::Instance.get();
  if (!gate) return decisions.Decide(id, AdOutcome::RamGate);
  gate->Native_RAM_Check();
  if (!gate->Ram_Ok) return decisions.Decide(id, AdOutcome::RamGate);
  PlacementDecisions::Scope scope(id);
  if (AcornManager) AcornManager->ShowAppOpenAd();
}

// Tells the caller whether an ad may show on return from the background, and shows nothing itself.
// Each yes also logs an event, so call it once per return and not as a repeated query. The tag
// must be exactly "Acorn".
bool RemoteValues::AppOpenFromBackGroundStatus() {
  const auto& record = LoadRemoteValues.AppOpen.OnPause_AppOpen;
  if (!record.AdStatus || record.AdType != "Acorn") return false;
  JsonEvents::Log_JsonEvents_Ad_Event(JsonEvents::AdFormat::AppOpen, "AppOpen_FromBackGround");
  return true;
}

// Registers the names through which scene data sets fields and outside callers reach operations.
// The strings are independent of the C++ names, so renaming a member without its string keeps old
// scene data working, while changing a string breaks it. The rewarded methods, which take a
// callback, are not among the operations. The bookkeeping members firstFrameDone_, heldOutcomes_
// and pendingDecision_ are not listed either, so scene data cannot preset them through this table.
void RemoteValues::Describe(engine::TypeBuilder<RemoteValues>& t) {
  t.Field("OAKManager", &RemoteValues::OAKManager)
      .Field("AcornManager", &RemoteValues::AcornManager)
      .Field("TestAds", &RemoteValues::TestAds)
      .Field("CheckInternet", &RemoteValues::CheckInternet)
      .Field("Direct_Interstitial_Call", &RemoteValues::Direct_Interstitial_Call)
      .Field("TimeAfterShowAd", &RemoteValues::TimeAfterShowAd)
      .Field("IsCoreGameplayLoop", &RemoteValues::IsCoreGameplayLoop)
      .Field("Menu_To_Gameplay_Loop", &RemoteValues::Menu_To_Gameplay_Loop)
      .Field("LoadRemoteValues", &RemoteValues::LoadRemoteValues)
      .Field("AdsPurchased", &RemoteValues::AdsPurchased)
      .Field("Intersitital_Adtype", &RemoteValues::Intersitital_Adtype)
      .Field("Intersitital_PlacementName", &RemoteValues::Intersitital_PlacementName)
      .Field("Collapsible_Banner", &RemoteValues::Collapsible_Banner)
      .Field("ShowIntersititalPanel", &RemoteValues::ShowIntersititalPanel)
      .Field("timeToCompleteDelayAdTimer", &RemoteValues::timeToCompleteDelayAdTimer)
      .Field("ShowAdNow", &RemoteValues::ShowAdNow)
      .Field("currentTimeDelayAdTimer", &RemoteValues::currentTimeDelayAdTimer)
      .Field("timerStartedDelayAdTimer", &RemoteValues::timerStartedDelayAdTimer)
      .Field("timeToComplete_InitialAdTimer", &RemoteValues::timeToComplete_InitialAdTimer)
      .Field("Initial_GearUp_Complete", &RemoteValues::Initial_GearUp_Complete)
      .Field("currentTimeInitialAdTimer", &RemoteValues::currentTimeInitialAdTimer)
      .Field("timerStartedInitialAdTimer", &RemoteValues::timerStartedInitialAdTimer)
      .Operation("FetchRemoteConfiguration", &RemoteValues::FetchRemoteConfiguration)
      .Operation("GetServerPlacementInfoResponse", &RemoteValues::GetServerPlacementInfoResponse)
      .Operation("AssignAdIds", &RemoteValues::AssignAdIds)
      .Operation("Show_GamePlay_Banner_Ad", &RemoteValues::Show_GamePlay_Banner_Ad)
      .Operation("Hide_All_Banner_Ad", &RemoteValues::Hide_All_Banner_Ad)
      .Operation("MainMenuPlay_Interstitial_Ad", &RemoteValues::MainMenuPlay_Interstitial_Ad)
      .Operation("PauseButton_Interstitial_Ad", &RemoteValues::PauseButton_Interstitial_Ad)
      .Operation("PauseHome_Interstitial_Ad", &RemoteValues::PauseHome_Interstitial_Ad)
      .Operation("GameOverStart_Interstitial_Ad", &RemoteValues::GameOverStart_Interstitial_Ad)
      .Operation("GarageSelection_Interstitial_Ad", &RemoteValues::GarageSelection_Interstitial_Ad)
      .Operation("ModeSelection_Interstitial_Ad", &RemoteValues::ModeSelection_Interstitial_Ad)
      .Operation("LevelSelection_Interstitial_Ad", &RemoteValues::LevelSelection_Interstitial_Ad)
      .Operation("EnvironmentSelection_Interstitial_Ad", &RemoteValues::EnvironmentSelection_Interstitial_Ad)
      .Operation("CharacterSelection_Interstitial_Ad", &RemoteValues::CharacterSelection_Interstitial_Ad)
      .Operation("Back_LevelToMode_Interstitial_Ad", &RemoteValues::Back_LevelToMode_Interstitial_Ad)
      .Operation("Back_ModeToGarage_Interstitial_Ad", &RemoteValues::Back_ModeToGarage_Interstitial_Ad)
      .Operation("Back_GarageToMainMenu_Interstitial_Ad", &RemoteValues::Back_GarageToMainMenu_Interstitial_Ad)
      .Operation("ExitButton_Interstitial_Ad", &RemoteValues::ExitButton_Interstitial_Ad)
      .Operation("GameOverNext_Interstitial_Ad", &RemoteValues::GameOverNext_Interstitial_Ad)
      .Operation("GameOverNextToGarage_Interstitial_Ad", &RemoteValues::GameOverNextToGarage_Interstitial_Ad)
      .Operation("GameCompleteRestart_Interstitial_Ad", &RemoteValues::GameCompleteRestart_Interstitial_Ad)
      .Operation("GameFailedRestart_Interstitial_Ad", &RemoteValues::GameFailedRestart_Interstitial_Ad)
      .Operation("ResetDelayAdTimer", &RemoteValues::ResetDelayAdTimer)
      .Operation("ResetInitialAdAdTimer", &RemoteValues::ResetInitialAdAdTimer)
      .Operation("PauseRestart_Interstitial_Ad", &RemoteValues::PauseRestart_Interstitial_Ad)
      .Operation("GameOverHome_Interstitial_Ad", &RemoteValues::GameOverHome_Interstitial_Ad)
      .Operation("DirectControlled_Interstitial_Ad", &RemoteValues::DirectControlled_Interstitial_Ad)
      .Operation("Show_LoadingScreen_SquareBanner_Ad", &RemoteValues::Show_LoadingScreen_SquareBanner_Ad)
      .Operation("Hide_All_SquareBanner_Ad", &RemoteValues::Hide_All_SquareBanner_Ad)
      .Operation("Show_PrivacyPolicy_Banner_Ad", &RemoteValues::Show_PrivacyPolicy_Banner_Ad)
      .Operation("Show_MainMenuScreen_Banner_Ad", &RemoteValues::Show_MainMenuScreen_Banner_Ad)
      .Operation("Show_VehicleSelection_Banner_Ad", &RemoteValues::Show_VehicleSelection_Banner_Ad)
      .Operation("Show_ModeSelection_Banner_Ad", &RemoteValues::Show_ModeSelection_Banner_Ad)
      .Operation("Show_LevelSelection_Banner_Ad", &RemoteValues::Show_LevelSelection_Banner_Ad)
      .Operation("Show_IAPScreen_Banner_Ad", &RemoteValues::Show_IAPScreen_Banner_Ad)
      .Operation("Show_GameComplete_Banner_Ad", &RemoteValues::Show_GameComplete_Banner_Ad)
      .Operation("Show_GameFail_Banner_Ad", &RemoteValues::Show_GameFail_Banner_Ad)
      .Operation("Show_GameTimeUp_Banner_Ad", &RemoteValues::Show_GameTimeUp_Banner_Ad)
      .Operation("Show_PauseMenu_Banner_Ad", &RemoteValues::Show_PauseMenu_Banner_Ad)
      .Operation("Show_AdBreak_Banner_Ad", &RemoteValues::Show_AdBreak_Banner_Ad)
      .Operation("Show_ExitPanel_SquareBanner_Ad", &RemoteValues::Show_ExitPanel_SquareBanner_Ad)
      .Operation("Show_Gameplay_SquareBanner_Ad", &RemoteValues::Show_Gameplay_SquareBanner_Ad)
      .Operation("Show_ModeSelection_SquareBanner_Ad", &RemoteValues::Show_ModeSelection_SquareBanner_Ad)
      .Operation("Show_PauseMenu_SquareBanner_Ad", &RemoteValues::Show_PauseMenu_SquareBanner_Ad)
      .Operation("Show_GameOver_SquareBanner_Ad", &RemoteValues::Show_GameOver_SquareBanner_Ad)
      .Operation("Show_SettingPanel_SquareBanner_Ad", &RemoteValues::Show_SettingPanel_SquareBanner_Ad)
      .Operation("Show_DirectControlled_SquareBanner_Ad", &RemoteValues::Show_DirectControlled_SquareBanner_Ad)
      .Operation("Show_AdBreakPanel_SquareBanner_Ad", &RemoteValues::Show_AdBreakPanel_SquareBanner_Ad)
      .Operation("Start_FreeMode_RandomAdBreak", &RemoteValues::Start_FreeMode_RandomAdBreak)
      .Operation("Stop_FreeMode_RandomAdBreak", &RemoteValues::Stop_FreeMode_RandomAdBreak)
      .Operation("ShowAdBreakInterstitial_Ad", &RemoteValues::ShowAdBreakInterstitial_Ad)
      .Operation("OnPause_AppOpen_Ad", &RemoteValues::OnPause_AppOpen_Ad)
      .Operation("RateUs_AppOpen_Ad", &RemoteValues::RateUs_AppOpen_Ad)
      .Operation("MoreGames_AppOpen_Ad", &RemoteValues::MoreGames_AppOpen_Ad)
      .Operation("CrossPromo_AppOpen_Ad", &RemoteValues::CrossPromo_AppOpen_Ad)
      .Operation("PrivacyPolicy_AppOpen_Ad", &RemoteValues::PrivacyPolicy_AppOpen_Ad)
      .Operation("ShowAppOpenAd", &RemoteValues::ShowAppOpenAd)
      .Operation("RateUs", &RemoteValues::RateUs);
}

RG_COMPONENT(RemoteValues)
