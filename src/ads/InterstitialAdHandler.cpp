#include "ads/InterstitialAdHandler.h"

#include "ads/RemoteValues.h"
#include "platform/engine/Object.h"
#include "platform/engine/Time.h"

void InterstitialAdHandler::Awake() {
  if (!Instance) Instance.Reset(this);
}

void InterstitialAdHandler::Describe(engine::TypeBuilder<InterstitialAdHandler>& t) {
  t.Field("InterBreakPanel", &InterstitialAdHandler::InterBreakPanel);
}

void InterstitialPanelHandler::OnEnable() {
  timerStarted = true;
  timeToComplete = RemoteValues::Instance ? RemoteValues::Instance->LoadRemoteValues.Interstitial_LoadingPanel.Interstitial_AdTimer : 0;
}

void InterstitialPanelHandler::Update() {
  if (!timerStarted || !showAd) return;
  const float dt = engine::Time::unscaledDeltaTime();
  currentTime += dt;
  if (FillerImage && timeToComplete > 0) FillerImage->SetFillAmount(FillerImage->fillAmount - dt / timeToComplete);
  if (currentTime >= timeToComplete) {
    showAd = false;
    currentTime = 0;
    object().SetActive(false);
  }
}

void InterstitialPanelHandler::OnDisable() {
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
