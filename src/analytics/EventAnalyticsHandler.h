#pragma once
// Brings the event analytics service up on its first frame, knows whether it is
// ready, logs events by name and passes the consent answer on. The dependency
// check's completion sets `analyticsInitialized` (atomic: the service may finish
// the check off the main thread); events logged before that, or after a failed
// check, are dropped with a log line.
#include <atomic>
#include <map>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"
#include "platform/sdk/EventAnalyticsService.h"

class EventAnalyticsHandler : public engine::Component {
 public:
  static inline engine::Ref<EventAnalyticsHandler> Instance;                         // the published handler
  sdk::DependencyStatus dependencyStatus = sdk::DependencyStatus::UnavailableOther;  // not updated after creation
  std::atomic<bool> analyticsInitialized{false};                                     // the service is up and collecting
  sdk::EventAnalyticsApp* app = nullptr;                           // the service's default app, after a good start
  sdk::ConsentStatus _consentStatus = sdk::ConsentStatus::Denied;  // the last consent status sent
  std::map<sdk::ConsentType, sdk::ConsentStatus> consentdata;      // the consent map handed to the service

  // Publishes this handler unless a live one is published.
  void Awake() override;
  // Starts the service's dependency check.
  void Start() override;

  // Logs `EventName` without parameters once the service is up; drops it (one log line) before.
  void Log_MyEventAnalytics_Event(const std::string& EventName);
  // Sends the consent answer: granted for all four consent types when the character is '1', else denied.
  void SendEventAnalyticsConsentDetail(char ad_Personalization);

  static void Describe(engine::TypeBuilder<EventAnalyticsHandler>& t);

 private:
  // The dependency check completed with `status`.
  void OnDependencies(sdk::DependencyStatus status);
};
