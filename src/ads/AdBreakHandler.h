#pragma once
// The countdown on the ad-break panel: while the panel is up it counts the
// document's AdBreakAdTimer seconds of game time (a paused game stops it), shows
// the whole seconds left and drains its bar; at the end it asks for the
// ad-break interstitial (RemoteValues.ShowAdBreakInterstitial_Ad) and closes
// the panel. Closing the panel readies the countdown for the next break.
#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

class AdBreakHandler : public engine::Component {
 public:
  engine::Ref<ui::Image> FillerImage;      // the draining bar
  engine::Ref<ui::Text> TimerCountNumber;  // whole seconds left
  float timeToComplete = 0;                // countdown length, s
  bool showAd = true;                      // the countdown may run
  float currentTime = 0;                   // game time counted so far, s
  bool timerStarted = false;               // the countdown has been started

  // Starts the countdown with the document's length.
  void OnEnable() override;
  void Update() override;
  // A full bar and a countdown that may run again.
  void OnDisable() override;

  static void Describe(engine::TypeBuilder<AdBreakHandler>& t);
};
