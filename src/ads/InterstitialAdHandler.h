#pragma once
// The interstitial loading panel. `InterstitialAdHandler` publishes the scene's
// panel object; a placement activates it before asking for the ad, and the
// panel's own `InterstitialPanelHandler` drains its bar on real time and hides
// the panel when the countdown ends (a paused game does not stop it). The first
// network's controller also hides it when its interstitial closes.
#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"
#include "platform/ui/Image.h"

class InterstitialAdHandler : public engine::Component {
 public:
  static inline engine::Ref<InterstitialAdHandler> Instance;  // published at creation if none is
  engine::Ref<engine::Object> InterBreakPanel;                // the loading panel (scene)

  void Awake() override;
  static void Describe(engine::TypeBuilder<InterstitialAdHandler>& t);

  // True while a full-screen ad or the interstitial loading panel takes the
  // screen (and every touch with it).
  static bool ScreenTakenByAd();
};

// Holds the game still (time scale 0) while an ad takes the screen, as a
// headless run that plays a script does, and gives back the time scale the
// game had when the ad came. Call Update once a frame.
class HoldUnderAds {
 public:
  void Update();

 private:
  bool held_ = false;
  float scaleBefore_ = 1;
};

class InterstitialPanelHandler : public engine::Component {
 public:
  engine::Ref<ui::Image> FillerImage;  // the draining bar
  float timeToComplete = 0;            // how long the panel stays up, s
  bool showAd = true;                  // the countdown may run
  float currentTime = 0;               // elapsed real time of the countdown, s
  bool timerStarted = false;           // the countdown has been started

  // Starts the countdown with the live panel time of the remote settings; the
  // opening and the closing each write a trace line (network "game").
  void OnEnable() override;
  // Drains the bar by the real frame time and hides the panel at the end.
  void Update() override;
  // Back to a full bar and a countdown that may run again.
  void OnDisable() override;
  static void Describe(engine::TypeBuilder<InterstitialPanelHandler>& t);

 private:
  double openedAt_ = 0;  // real time of the last opening
};
