/*
 * Combines two sources, the reachability checker's status and the device's own network state, into
 * InternetAccess and the panel's visibility. Awake subscribes and starts the checker; after that
 * Update polls every frame, while status notices arrive through the handler and touch only the
 * flag. Two separate remote switches apply: one lets Update poll, the other lets a result take
 * effect.
 */
#include "ads/NetCheckerUser.h"

#include "ads/RemoteValues.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Services.h"
#include "platform/host/DeviceNetwork.h"

namespace {

// False while no RemoteValues is published, so no result takes effect before then.
bool CheckInternetOn() {
  RemoteValues* r = RemoteValues::Instance.get();
  return r && r->CheckInternet;
}

}  // namespace

void NetCheckerUser::Awake() {
  if (!Instance) {
    Instance = this;
  } else {
    engine().Destroy(Instance.get());
    Instance.Reset();
  }
  engine::Ref<NetCheckerUser> self(this);
  // The handler outlives this call, so it reaches the gate through a Ref and drops the notice when
  // that gives null.
  sdk::ReachabilityChecker::Get().AddStatusChangedHandler([self](sdk::NetStatus s) {
    if (NetCheckerUser* gate = self.get()) gate->OnNetStatusChanged(s);
  });
  CheckNow();
}

void NetCheckerUser::Update() {
  RemoteValues* r = RemoteValues::Instance.get();
  if (r && r->LoadRemoteValues.Other_Varibles.Check_Device_Internet) CheckAutoNetStatus();
}

void NetCheckerUser::CheckNow() { sdk::ReachabilityChecker::Get().StartChecking(false, true); }

sdk::ReachabilityChecker& NetCheckerUser::Checker() {
  // The current engine's checker. The gate runs in its own engine's frames,
  // whose checker lives as long as that engine (and so the gate): it is looked
  // up once instead of every frame. A call from another engine's code reads
  // that engine's checker, as it always did.
  engine::Services& current = engine::Services::Current();
  if (&current != &engine().services()) return sdk::ReachabilityChecker::Get();
  if (!checker_) checker_ = &current.Get<sdk::ReachabilityChecker>();
  return *checker_;
}

void NetCheckerUser::CheckAutoNetStatus() {
  bool check = CheckInternetOn();
  if (Checker().status() == sdk::NetStatus::InternetAvailable) {
    // Both sources must agree: with the checker at InternetAvailable but the device NotReachable,
    // access is false and the panel goes up.
    bool reachable = host::DeviceNetwork::Reachability() != host::NetworkReachability::NotReachable;
    if (check) {
      InternetAccess = reachable;
      SetPanel(!reachable);
    }
    return;
  }
  // Every status other than InternetAvailable counts as offline, without asking the device.
  if (check) {
    InternetAccess = false;
    SetPanel(true);
    engine::Log::Info("No internet");
  }
}

void NetCheckerUser::OnNetStatusChanged(sdk::NetStatus status) {
  if (CheckInternetOn()) InternetAccess = status == sdk::NetStatus::InternetAvailable;
}

void NetCheckerUser::SetPanel(bool active) {
  if (engine::Object* panel = NoInternet.get()) {
    // Polling calls this every frame, so SetActive is left for real changes.
    if (panel->activeSelf() != active) panel->SetActive(active);
    return;
  }
  if (!warnedNoPanel_) engine::Log::Error("NetCheckerUser on \"" + object().name() + "\": NoInternet panel is not set");
  warnedNoPanel_ = true;
}

void NetCheckerUser::Describe(engine::TypeBuilder<NetCheckerUser>& t) {
  t.Field("NoInternet", &NetCheckerUser::NoInternet)
      .Field("InternetAccess", &NetCheckerUser::InternetAccess)
      .Operation("CheckNow", &NetCheckerUser::CheckNow)
      .Operation("CheckAutoNetStatus", &NetCheckerUser::CheckAutoNetStatus);
}

RG_COMPONENT(NetCheckerUser)
