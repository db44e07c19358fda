#pragma once
// The stand-in services' object in the running scene, as an SDK's plugin keeps
// one: a hidden object that survives scene loads and gives the stand-ins the
// engine's frame and its pause notice. Every frame it delivers the ad
// exchange's due answers, starts the second network's due banner retries and
// brings the banners on screen up to date (TestBannerView); the engine's pause
// notice (Engine::SetApplicationPaused,
// sent when the app goes to the background or comes back) becomes the ad SDK's
// application-state notice.
//
// The stand-ins create it on first use in each engine (Ensure); nothing else
// needs to set it up. Its object is named kObjectName.
#include "platform/engine/Component.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace sdk {

class SdkHost : public engine::Component {
 public:
  static constexpr const char* kObjectName = "Stand-in services";

  static void Describe(engine::TypeBuilder<SdkHost>& t);

  // The host of the running engine, created when there is none; null without an engine.
  static SdkHost* Ensure();

  void Update() override;
  void OnApplicationPause(bool paused) override;
};

}  // namespace sdk
