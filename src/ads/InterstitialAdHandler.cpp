/*
 * Times the interstitial loading panel, traces its opening and closing, and tells the rest of the
 * game when an ad has the screen. The panel handler counts between OnEnable and OnDisable, while
 * ScreenTakenByAd checks the test ad view and then the published panel. HoldUnderAds polls that
 * answer each frame and acts only when it changes.
 */
#include "ads/InterstitialAdHandler.h"

#include "ads/RemoteValues.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/engine/Time.h"
#include "platform/sdk/SdkTrace.h"
#include "platform/sdk/TestAdView.h"

void InterstitialAdHandler::Awake() {
  if (!Instance) Instance.Reset(this);
}

void InterstitialAdHandler::Describe(engine::TypeBuilder<InterstitialAdHandler>& t) {
  t.Field("InterBreakPanel", &InterstitialAdHandler::InterBreakPanel);
}

namespace {

// The panel's lines in the stand-ins' trace, with the interstitial that put it up.
void TracePanel(const char* event, nlohmann::json fields) {
  const std::string placement =
      RemoteValues::Instance ? RemoteValues::Instance->Intersitital_PlacementName : std::string();
  sdk::SdkTrace::Get().Write({"game", event, "interstitial", {}, placement, std::move(fields), false});
}

}  // namespace

void InterstitialPanelHandler::OnEnable() {
  timerStarted = true;
  timeToComplete = RemoteValues::Instance
                       ? RemoteValues::Instance->LoadRemoteValues.Interstitial_LoadingPanel.Interstitial_AdTimer
                       : 0;
  // Kept so that OnDisable can report how long the panel was really up, which is shorter than the
  // countdown if something else closes it early.
  openedAt_ = engine().realTime();
  TracePanel("loading_panel_open", {{"seconds", timeToComplete}});
}

void InterstitialPanelHandler::Update() {
  if (!timerStarted || !showAd) return;
  // Unscaled time is essential: HoldUnderAds sets the time scale to 0 while this panel is up, so a
  // scaled countdown would never end.
  const float dt = engine::Time::unscaledDeltaTime();
  currentTime += dt;
  if (FillerImage && timeToComplete > 0) FillerImage->SetFillAmount(FillerImage->fillAmount - dt / timeToComplete);
  if (currentTime >= timeToComplete) {
    showAd = false;
    currentTime = 0;
    object().SetActive(false);
  }
}

// Runs for every closing, whether by the countdown or from outside, so the reset belongs here and
// not at the end of Update.
void InterstitialPanelHandler::OnDisable() {
  TracePanel("loading_panel_closed", {{"upFor", engine().realTime() - openedAt_}});
  timerStarted = false;
  showAd = true;
  currentTime = 0;
  if (FillerImage) FillerImage->SetFillAmount(1);
}

void InterstitialPanelHandler::Describe(engine::TypeBuilder<InterstitialPanelHandler>& t) {
  t.Field("FillerImage", &InterstitialPanelHandler::FillerImage)
      .Field("timeToComplete", &InterstitialPanelHandler::timeToComplete)
      .Field("showAd", &InterstitialPanelHandler::showAd)
      .Field("currentTime", &InterstitialPanelHandler::currentTime)
      .Field("timerStarted", &InterstitialPanelHandler::timerStarted);
}

RG_COMPONENT(InterstitialAdHandler)
RG_COMPONENT(InterstitialPanelHandler)

void HoldUnderAds::Update() {
  const bool taken = InterstitialAdHandler::ScreenTakenByAd();
  // The scale is saved only on the frame the ad arrives; saving it on later frames would overwrite
  // it with the 0 set here.
  if (taken && !held_) {
    held_ = true;
    scaleBefore_ = engine::Time::timeScale();
    engine::Time::SetTimeScale(0);
  } else if (!taken && held_) {
    held_ = false;
    // A scale other than 0 means other code changed it during the ad, and that newer value wins. A
    // game slowed to 0.5 before the ad gets 0.5 back, and one already paused stays at 0.
    if (engine::Time::timeScale() == 0) engine::Time::SetTimeScale(scaleBefore_);
  }
}

bool InterstitialAdHandler::ScreenTakenByAd() {
  if (sdk::TestAdView::Current()) return true;
  InterstitialAdHandler* h = Instance.get();
  engine::Object* panel = h ? h->InterBreakPanel.get() : nullptr;
  return panel && panel->activeInHierarchy();
}
