/*
 * Counts real time toward the next ad break and opens the panel when the wait is over.
 * Start_AdBreak_Timer sets the three flags that Update requires, and Stop_AdBreak_Timer clears
 * them. Opening the panel drops only AutoAdShow, so the wait stays idle until ResetTimerAdBreak or
 * another start arms it again.
 */
#include "ads/AdBreakPanelHandler.h"

#include "ads/RemoteValues.h"
#include "platform/engine/Object.h"
#include "platform/engine/Time.h"

namespace {

const remote::AdBreakInterstitial* Settings() {
  return RemoteValues::Instance ? &RemoteValues::Instance->LoadRemoteValues.AdBreak_Interstitial : nullptr;
}

}  // namespace

void AdBreakPanelHandler::Awake() {
  if (!Instance) Instance.Reset(this);
}

void AdBreakPanelHandler::OnDestroy() {
  if (Instance.get() == this) Instance.Reset();
}

void AdBreakPanelHandler::Start() {
  // Must come before the call below, which starts the cycle and needs CanShowAd to end up true.
  CanShowAd = false;
  if (startWithScene && RemoteValues::Instance) RemoteValues::Instance->Start_FreeMode_RandomAdBreak();
}

void AdBreakPanelHandler::Update() {
  const remote::AdBreakInterstitial* s = Settings();
  // The settings are looked up afresh every frame, so a change of AdStatus takes effect at once.
  // Returning here leaves currentTimeAdBreak as it is.
  if (!timerStartedAdBreak || !AutoAdShow || !CanShowAd || !s || !s->AdStatus) return;
  currentTimeAdBreak += engine::Time::unscaledDeltaTime();
  if (currentTimeAdBreak >= timeToCompleteAdBreak) {
    AutoAdShow = false;
    currentTimeAdBreak = 0;
    if (engine::Object* panel = AdBreakPanel.get()) panel->SetActive(true);
  }
}

// Leaves currentTimeAdBreak alone: stopped at 40 s of a 60 s wait, the cycle opens the panel 20 s
// after the restart. Without published settings the previous length stays in force.
void AdBreakPanelHandler::Start_AdBreak_Timer() {
  AutoAdShow = true;
  CanShowAd = true;
  timerStartedAdBreak = true;
  if (const remote::AdBreakInterstitial* s = Settings()) timeToCompleteAdBreak = s->AdBreakPanelTimer;
}

void AdBreakPanelHandler::Stop_AdBreak_Timer() {
  AutoAdShow = false;
  CanShowAd = false;
  timerStartedAdBreak = false;
}

void AdBreakPanelHandler::ResetTimerAdBreak() {
  AutoAdShow = true;
  currentTimeAdBreak = 0;
}

void AdBreakPanelHandler::Describe(engine::TypeBuilder<AdBreakPanelHandler>& t) {
  t.Field("timeToCompleteAdBreak", &AdBreakPanelHandler::timeToCompleteAdBreak)
      .Field("AutoAdShow", &AdBreakPanelHandler::AutoAdShow)
      .Field("CanShowAd", &AdBreakPanelHandler::CanShowAd)
      .Field("currentTimeAdBreak", &AdBreakPanelHandler::currentTimeAdBreak)
      .Field("timerStartedAdBreak", &AdBreakPanelHandler::timerStartedAdBreak)
      .Field("AdBreakPanel", &AdBreakPanelHandler::AdBreakPanel)
      .Operation("Start_AdBreak_Timer", &AdBreakPanelHandler::Start_AdBreak_Timer)
      .Operation("Stop_AdBreak_Timer", &AdBreakPanelHandler::Stop_AdBreak_Timer)
      .Operation("ResetTimerAdBreak", &AdBreakPanelHandler::ResetTimerAdBreak);
}

RG_COMPONENT(AdBreakPanelHandler)
