#pragma once
// The ad-break timer of free play: once started (RemoteValues.Start_FreeMode_RandomAdBreak)
// it waits the document's AdBreakPanelTimer seconds of real time, then opens the
// ad-break panel, whose countdown (AdBreakHandler) ends with the ad-break
// interstitial; that interstitial arms the next wait. A stop keeps the time
// already waited, so a later start continues from it. Turning the ad break off in
// the document pauses the wait without resetting it.
#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"

class AdBreakPanelHandler : public engine::Component {
 public:
  static inline engine::Ref<AdBreakPanelHandler> Instance;  // published at creation if none is
  float timeToCompleteAdBreak = 0;                          // wait between breaks, s
  bool AutoAdShow = false;                                  // the wait is armed (false while a break is in progress)
  bool CanShowAd = false;                                   // the cycle is started
  float currentTimeAdBreak = 0;                             // real time waited so far, s
  bool timerStartedAdBreak = false;                         // the cycle is started
  engine::Ref<engine::Object> AdBreakPanel;                 // the ad-break panel (scene)
  // A free-play screen starts the cycle; this game has none, so the desktop build
  // can start it with every gameplay scene instead (the flag --ad-breaks).
  static inline bool startWithScene = false;

  void Awake() override;
  // The cycle starts stopped, whatever the scene says (started at once with startWithScene).
  void Start() override;
  // The wait, on the real frame time.
  void Update() override;
  void OnDestroy() override;

  // Starts the cycle with the document's wait; the time already waited stays.
  void Start_AdBreak_Timer();
  // Stops the cycle; the time already waited stays.
  void Stop_AdBreak_Timer();
  // Arms the wait from zero.
  void ResetTimerAdBreak();

  static void Describe(engine::TypeBuilder<AdBreakPanelHandler>& t);
};
