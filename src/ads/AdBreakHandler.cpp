/*
 * Runs a countdown on scaled game time between enable and disable. OnEnable reads the length from
 * the remote settings, Update adds up frame times, and at the end it asks RemoteValues for the
 * interstitial before switching its own object off. OnDisable, not OnEnable, resets the elapsed
 * time and the bar, so each opening relies on the last closing.
 */
#include "ads/AdBreakHandler.h"

#include <string>

#include "ads/RemoteValues.h"
#include "platform/engine/Object.h"
#include "platform/engine/Time.h"

void AdBreakHandler::OnEnable() {
  timerStarted = true;
  timeToComplete =
      RemoteValues::Instance ? RemoteValues::Instance->LoadRemoteValues.AdBreak_Interstitial.AdBreakAdTimer : 0;
}

void AdBreakHandler::Update() {
  if (!timerStarted || !showAd) return;
  const float dt = engine::Time::deltaTime();
  currentTime += dt;
  // Whole seconds left: each time cut toward zero before the subtraction, so 5 s read 5, 4, 3, 2, 1 and 0 at the end.
  if (ui::Text* count = TimerCountNumber.get()) count->SetText(std::to_string(int(timeToComplete) - int(currentTime)));
  // A 0.1 s frame of a 5 s countdown takes 0.02 off the bar. The length is 0 when no RemoteValues
  // is published, and the test then avoids a division by zero.
  if (ui::Image* bar = FillerImage.get(); bar && timeToComplete > 0)
    bar->SetFillAmount(bar->fillAmount - dt / timeToComplete);
  if (currentTime >= timeToComplete) {
    showAd = false;
    currentTime = 0;
    if (RemoteValues::Instance) RemoteValues::Instance->ShowAdBreakInterstitial_Ad();
    object().SetActive(false);
  }
}

void AdBreakHandler::OnDisable() {
  showAd = true;
  currentTime = 0;
  if (ui::Image* bar = FillerImage.get()) bar->SetFillAmount(1);
}

void AdBreakHandler::Describe(engine::TypeBuilder<AdBreakHandler>& t) {
  t.Field("FillerImage", &AdBreakHandler::FillerImage)
      .Field("TimerCountNumber", &AdBreakHandler::TimerCountNumber)
      .Field("timeToComplete", &AdBreakHandler::timeToComplete)
      .Field("showAd", &AdBreakHandler::showAd)
      .Field("currentTime", &AdBreakHandler::currentTime)
      .Field("timerStarted", &AdBreakHandler::timerStarted);
}

RG_COMPONENT(AdBreakHandler)
