/*
 * Brings event analytics up in two steps: Start requests the dependency check, and its completion
 * runs OnDependencies, which enables collection and then opens the flag that event logging tests.
 * Consent takes a separate path and is passed on whether or not that flag is set. After a failed
 * check the flag stays closed, and nothing here repeats the check.
 */
#include "analytics/EventAnalyticsHandler.h"

#include "platform/engine/Log.h"

void EventAnalyticsHandler::Awake() {
  if (!Instance) Instance = this;
}

void EventAnalyticsHandler::Start() {
  // The completion may arrive after this component is gone, so it captures a Ref and looks the
  // handler up again instead of holding a raw pointer.
  engine::Ref<EventAnalyticsHandler> self(this);
  sdk::EventAnalyticsService::Get().CheckAndFixDependenciesAsync([self](sdk::DependencyStatus status) {
    if (EventAnalyticsHandler* h = self.get()) h->OnDependencies(status);
  });
}

void EventAnalyticsHandler::OnDependencies(sdk::DependencyStatus status) {
  if (status != sdk::DependencyStatus::Available) {
    engine::Log::Error(std::string("Could not resolve all event analytics dependencies: ") +
                       sdk::DependencyStatusName(status));
    return;
  }
  sdk::EventAnalyticsService& service = sdk::EventAnalyticsService::Get();
  app = service.DefaultInstance();
  engine::Log::Info("Enabling data collection.");
  service.SetAnalyticsCollectionEnabled(true);
  engine::Log::Info(std::string("Event analytics is configured properly: ") + sdk::DependencyStatusName(status));
  // Stored last, so a thread that reads true also sees `app` assigned and the collection call
  // made.
  analyticsInitialized.store(true);
}

void EventAnalyticsHandler::Log_MyEventAnalytics_Event(const std::string& EventName) {
  if (analyticsInitialized.load()) {
    sdk::EventAnalyticsService::Get().LogEvent(EventName);
    return;
  }
  engine::Log::Info("Cannot log the event " + EventName + ": event analytics is not initialised yet");
}

void EventAnalyticsHandler::SendEventAnalyticsConsentDetail(char ad_Personalization) {
  // A zero character, which GDPRWork passes while it has no decision, gives Denied.
  const sdk::ConsentStatus status =
      ad_Personalization == '1' ? sdk::ConsentStatus::Granted : sdk::ConsentStatus::Denied;
  _consentStatus = status;
  for (sdk::ConsentType type : {sdk::ConsentType::AnalyticsStorage, sdk::ConsentType::AdStorage,
                                sdk::ConsentType::AdUserData, sdk::ConsentType::AdPersonalization})
    consentdata[type] = status;
  sdk::EventAnalyticsService::Get().SetConsent(consentdata);
}

void EventAnalyticsHandler::Describe(engine::TypeBuilder<EventAnalyticsHandler>&) {}

RG_COMPONENT(EventAnalyticsHandler)
