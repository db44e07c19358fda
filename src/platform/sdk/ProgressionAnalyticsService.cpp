/*
 * Each event method packs its arguments into one flat JSON object and hands it to the durable
 * analytics queue through a single helper, so the service itself holds no pending events. The
 * design and progression methods use the caller's first string as the event name; the others use a
 * fixed name. The start flag doesn't gate the event methods, while the impression report depends
 * on its own subscription flag.
 */
#include "platform/sdk/ProgressionAnalyticsService.h"

#include "platform/engine/Log.h"
#include "platform/sdk/AnalyticsQueue.h"

namespace sdk {
namespace {

// The one route to the queue; it reads no member state, so events are accepted before Initialize
// and after Reset alike.
void Add(std::string_view name, const nlohmann::json& params) {
  AnalyticsQueue::Get().Enqueue(ProgressionAnalyticsService::kService, name, params);
}

// Builds the fields shared by the three progression overloads. A braced list of pairs that each
// begin with a string becomes a JSON object, not an array, so callers can add further keys by
// name.
nlohmann::json Progression(ProgressionStatus status) {
  return {{"category", "progression"}, {"status", ProgressionStatusName(status)}};
}

}  // namespace

const char* ProgressionStatusName(ProgressionStatus s) {
  switch (s) {
    case ProgressionStatus::Start: return "Start";
    case ProgressionStatus::Complete: return "Complete";
    case ProgressionStatus::Fail: return "Fail";
  }
  // Reached only by a value cast from outside the enumerators.
  return "Unknown";
}

// Anything other than Source reads as "Sink".
const char* ResourceFlowName(ResourceFlow f) { return f == ResourceFlow::Source ? "Source" : "Sink"; }

ProgressionAnalyticsService& ProgressionAnalyticsService::Get() {
  return engine::Services::Current().Get<ProgressionAnalyticsService>();
}

// A repeated call changes nothing and logs nothing until Reset clears the flag.
void ProgressionAnalyticsService::Initialize() {
  if (!initialized_) engine::Log::Info("progression analytics: initialised");
  initialized_ = true;
}

void ProgressionAnalyticsService::AddDesignEvent(std::string_view eventId) { Add(eventId, {{"category", "design"}}); }

void ProgressionAnalyticsService::AddDesignEvent(std::string_view eventId, double value) {
  Add(eventId, {{"category", "design"}, {"value", value}});
}

void ProgressionAnalyticsService::AddProgressionEvent(ProgressionStatus status, std::string_view progression01) {
  Add(progression01, Progression(status));
}

// The second string travels as a parameter while the first stays the event name: Start with
// "world1" and "level3" queues "world1" carrying progression02 "level3".
void ProgressionAnalyticsService::AddProgressionEvent(ProgressionStatus status, std::string_view progression01,
                                                      std::string_view progression02) {
  nlohmann::json p = Progression(status);
  p["progression02"] = std::string(progression02);
  Add(progression01, p);
}

void ProgressionAnalyticsService::AddProgressionEvent(ProgressionStatus status, std::string_view progression01,
                                                      int score) {
  nlohmann::json p = Progression(status);
  p["score"] = score;
  Add(progression01, p);
}

// The amount is a float widened to JSON's double, so 0.1f is written as roughly 0.10000000149, not
// 0.1.
void ProgressionAnalyticsService::AddResourceEvent(ResourceFlow flow, std::string_view currency, float amount,
                                                   std::string_view itemType, std::string_view itemId) {
  Add("resource", {{"category", "resource"},
                   {"flow", ResourceFlowName(flow)},
                   {"currency", std::string(currency)},
                   {"amount", amount},
                   {"itemType", std::string(itemType)},
                   {"itemId", std::string(itemId)}});
}

void ProgressionAnalyticsService::AddBusinessEvent(std::string_view currency, int amount, std::string_view itemType,
                                                   std::string_view itemId, std::string_view cartType) {
  Add("business", {{"category", "business"},
                   {"currency", std::string(currency)},
                   {"amount", amount},
                   {"itemType", std::string(itemType)},
                   {"itemId", std::string(itemId)},
                   {"cartType", std::string(cartType)}});
}

void ProgressionAnalyticsService::AddAdEvent(std::string_view action, std::string_view adType, std::string_view sdkName,
                                             std::string_view placement) {
  Add("ad", {{"category", "ad"},
             {"action", std::string(action)},
             {"adType", std::string(adType)},
             {"sdkName", std::string(sdkName)},
             {"placement", std::string(placement)}});
}

// Data reported before the subscription is dropped, not held back for later. The network's JSON is
// nested whole under "data", so its keys can't collide with category or network.
void ProgressionAnalyticsService::ReportOakImpression(const nlohmann::json& data) {
  if (oakSubscribed_) Add("impression", {{"category", "impression"}, {"network", "oak"}, {"data", data}});
}

// Clears this object's flags and subscriptions only; events already handed to the queue stay
// there.
void ProgressionAnalyticsService::Reset() {
  initialized_ = false;
  oakSubscribed_ = false;
  acornSubscriptions_.clear();
}

}  // namespace sdk
