#pragma once
// The connectivity gate: watches the reachability checker and, while the remote
// switches allow it, covers the game with the no-internet panel (whose
// NetCheckPanel freezes game time).
#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Object.h"
#include "platform/sdk/ReachabilityChecker.h"

class NetCheckerUser : public engine::Component {
 public:
  engine::Ref<engine::Object> NoInternet;              // the no-internet panel (scene)
  bool InternetAccess = false;                         // last known internet state, kept while CheckInternet is on
  static inline engine::Ref<NetCheckerUser> Instance;  // the published gate

  // Publishes this gate, or, when one is published, destroys that older gate and
  // leaves the slot empty; then subscribes to the checker and starts checking.
  void Awake() override;
  // Runs CheckAutoNetStatus while the document's Check_Device_Internet is on.
  void Update() override;

  // Asks the checker to check continuously (stop-on-success off, interrupting a running check).
  void CheckNow();
  // Follows the checker and the device reachability: shows or hides the panel
  // and sets InternetAccess, only while RemoteValues.CheckInternet is on.
  void CheckAutoNetStatus();

  // Field table for scene data; operations by name.
  static void Describe(engine::TypeBuilder<NetCheckerUser>& t);

 private:
  // The checker's status-change notice: InternetAccess follows it while CheckInternet is on.
  void OnNetStatusChanged(sdk::NetStatus status);
  // Activates or deactivates the panel (an empty panel reference is logged once).
  void SetPanel(bool active);
  // The reachability checker of the current engine (kept for the gate's own).
  sdk::ReachabilityChecker& Checker();
  bool warnedNoPanel_ = false;
  sdk::ReachabilityChecker* checker_ = nullptr;
};
