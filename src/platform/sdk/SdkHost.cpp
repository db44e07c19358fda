#include "platform/sdk/SdkHost.h"

#include "platform/engine/ComponentType.h"
#include "platform/engine/Engine.h"
#include "platform/sdk/AcornAds.h"
#include "platform/sdk/AdExchange.h"
#include "platform/sdk/OakSdk.h"
#include "platform/sdk/TestBannerView.h"

namespace sdk {
namespace {

engine::Ref<SdkHost>& Current() {
  static engine::Ref<SdkHost> host;
  return host;
}

}  // namespace

void SdkHost::Describe(engine::TypeBuilder<SdkHost>&) {}
RG_COMPONENT(SdkHost)

SdkHost* SdkHost::Ensure() {
  engine::Engine* e = engine::Engine::TryGet();
  if (!e) return nullptr;
  // The static reference can outlast an engine, so a host that belongs to another engine is not
  // reused.
  if (SdkHost* h = Current().get(); h && &h->engine() == e) return h;
  engine::Object* o = e->CreateObject(kObjectName);
  e->DontDestroyOnLoad(o);
  auto* host = o->AddComponent<SdkHost>();
  Current().Reset(host);
  return host;
}

void SdkHost::Update() {
  AdExchange::Get().Poll(engine().realTime());
  OakSdk::Get().Poll(engine().realTime());
  // Runs last, so the banners reflect what the two polls changed in this frame.
  TestBannerView::Sync();
}

void SdkHost::OnApplicationPause(bool paused) {
  AcornAds::Get().NotifyAppState(paused ? AcornAppState::Background : AcornAppState::Foreground);
}

}  // namespace sdk
