/*
 * Reports a configurable dependency status and turns events and consent settings into JSON params
 * for the analytics queue. The check answers later through the main-thread queue, while events and
 * consent are enqueued during the call. A generation counter ties each pending check to the state
 * it began in, so Reset can cancel it.
 */
#include "platform/sdk/EventAnalyticsService.h"

#include <nlohmann/json.hpp>

#include "platform/engine/MainThreadQueue.h"
#include "platform/sdk/AnalyticsQueue.h"

namespace sdk {

const char* DependencyStatusName(DependencyStatus s) {
  switch (s) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdateRequired: return "UnavailableUpdateRequired";
    case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  return "Unknown";
}

const char* ConsentTypeName(ConsentType t) {
  switch (t) {
    case ConsentType::AnalyticsStorage: return "analytics_storage";
    case ConsentType::AdStorage: return "ad_storage";
    case ConsentType::AdUserData: return "ad_user_data";
    case ConsentType::AdPersonalization: return "ad_personalization";
  }
  return "unknown";
}

const char* ConsentStatusName(ConsentStatus s) { return s == ConsentStatus::Granted ? "granted" : "denied"; }

EventAnalyticsService& EventAnalyticsService::Get() { return engine::Services::Current().Get<EventAnalyticsService>(); }

void EventAnalyticsService::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
  // Taken at the time of the call, so a later Configure doesn't change a check already under way.
  const DependencyStatus result = options_.dependencyResult;
  const std::uint64_t generation = generation_;
  // The outcome arrives with the next drain of the main-thread queue; checks
  // started before a Reset are dropped there.
  queue_->Post([this, result, generation, done = std::move(done)] {
    // A check begun at generation 0 finds 1 after a Reset, and its callback is then never called.
    if (generation == generation_) done(result);
  });
}

void EventAnalyticsService::LogEvent(std::string_view name, const std::vector<EventParameter>& parameters) {
  if (!collecting_) return;
  nlohmann::json params = nlohmann::json::object();
  // The visit keeps each value's own type, so numbers stay JSON numbers; a repeated name keeps the
  // last value.
  for (const EventParameter& p : parameters) std::visit([&](const auto& v) { params[p.name] = v; }, p.value);
  AnalyticsQueue::Get().Enqueue(kService, name, params);
}

// Not subject to the collection switch, so consent changes are recorded even while events are
// dropped.
void EventAnalyticsService::SetConsent(const std::map<ConsentType, ConsentStatus>& consent) {
  nlohmann::json params = nlohmann::json::object();
  for (const auto& [type, status] : consent) params[ConsentTypeName(type)] = ConsentStatusName(status);
  AnalyticsQueue::Get().Enqueue(kService, "consent", params);
}

void EventAnalyticsService::Reset() {
  ++generation_;
  options_ = {};
  collecting_ = true;
}

}  // namespace sdk
