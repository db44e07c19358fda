#pragma once
// Stand-in for the event analytics service: a dependency check that completes
// asynchronously, events by name with typed parameters, and consent settings.
// Every logged event and consent setting goes to the durable analytics queue
// under the service name "event_analytics".
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/Services.h"

namespace sdk {

// Outcome of the dependency check.
enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdateRequired,
  UnavailableUpdating,
  UnavailableOther,
};
const char* DependencyStatusName(DependencyStatus s);

enum class ConsentType { AnalyticsStorage, AdStorage, AdUserData, AdPersonalization };
enum class ConsentStatus { Granted, Denied };
const char* ConsentTypeName(ConsentType t);
const char* ConsentStatusName(ConsentStatus s);

// One typed parameter of an event.
struct EventParameter {
  std::string name;
  std::variant<long long, double, std::string> value;
};

// The service's default app, handed out after a successful check.
struct EventAnalyticsApp {
  std::string name = "[DEFAULT]";
};

struct EventAnalyticsOptions {
  DependencyStatus dependencyResult = DependencyStatus::Available;  // what the check reports
};

class EventAnalyticsService {
 public:
  static constexpr const char* kService = "event_analytics";
  static EventAnalyticsService& Get();

  void Configure(EventAnalyticsOptions options) { options_ = options; }
  // Checks the service's dependencies; `done` receives the outcome on the main
  // thread, through the main-thread queue (at its next drain, the next frame).
  void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done);
  EventAnalyticsApp* DefaultInstance() { return &app_; }
  // While collection is off, events are dropped by the service.
  void SetAnalyticsCollectionEnabled(bool enabled) { collecting_ = enabled; }
  bool collectionEnabled() const { return collecting_; }
  // Logs one event; the parameters become the event's "params" object.
  void LogEvent(std::string_view name, const std::vector<EventParameter>& parameters = {});
  // Sets the consent state; recorded as the "consent" event with one entry per type.
  void SetConsent(const std::map<ConsentType, ConsentStatus>& consent);

  // Back to the defaults; checks still pending are dropped. For tests.
  void Reset();

 private:
  // Made by the engine's services (Get), posting to that engine's main-thread queue.
 public:
  explicit EventAnalyticsService(engine::Services& services) : queue_(&services.Get<engine::MainThreadQueue>()) {}

 private:
  engine::MainThreadQueue* queue_;
  EventAnalyticsOptions options_;
  EventAnalyticsApp app_;
  bool collecting_ = true;
  std::uint64_t generation_ = 0;  // main thread only
};

}  // namespace sdk
