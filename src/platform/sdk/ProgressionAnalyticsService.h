#pragma once
// Stand-in for the progression analytics service: design, progression,
// resource, business and ad events, and the subscription to the second ad
// network's impression-level revenue data. Every event goes to the durable
// analytics queue under the service name "progression_analytics":
//   design       name = the event id;         params {"category": "design"[, "value"]}
//   progression  name = the first string;     params {"category": "progression", "status"[, "progression02"][,
//   "score"]} resource     name "resource";             params {"category", "flow", "currency", "amount", "itemType",
//   "itemId"} business     name "business";             params {"category", "currency", "amount", "itemType", "itemId",
//   "cartType"} ad           name "ad";                   params {"category", "action", "adType", "sdkName",
//   "placement"} impression   name "impression";           params {"category", "network", "data"} (only while
//   subscribed)
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/Services.h"

namespace sdk {

enum class ProgressionStatus { Start, Complete, Fail };
enum class ResourceFlow { Source, Sink };
const char* ProgressionStatusName(ProgressionStatus s);
const char* ResourceFlowName(ResourceFlow f);

class ProgressionAnalyticsService {
 public:
  static constexpr const char* kService = "progression_analytics";
  static ProgressionAnalyticsService& Get();

  // Starts the client (events logged before are kept too).
  void Initialize();
  bool initialized() const { return initialized_; }
  // Subscribes to the second ad network's impression-level revenue data.
  void SubscribeOakImpressions() { oakSubscribed_ = true; }
  bool oakSubscribed() const { return oakSubscribed_; }
  // Subscribes the impression-level revenue reporting to one first-network ad,
  // loaded with `unitId`. Each call adds one subscription, also for the same ad.
  void SubscribeAcornImpressions(std::string_view unitId, std::uint64_t adSerial) {
    acornSubscriptions_.emplace_back(std::string(unitId), adSerial);
  }
  const std::vector<std::pair<std::string, std::uint64_t>>& acornSubscriptions() const { return acornSubscriptions_; }

  void AddDesignEvent(std::string_view eventId);
  void AddDesignEvent(std::string_view eventId, double value);
  void AddProgressionEvent(ProgressionStatus status, std::string_view progression01);
  void AddProgressionEvent(ProgressionStatus status, std::string_view progression01, std::string_view progression02);
  void AddProgressionEvent(ProgressionStatus status, std::string_view progression01, int score);
  void AddResourceEvent(ResourceFlow flow, std::string_view currency, float amount, std::string_view itemType,
                        std::string_view itemId);
  void AddBusinessEvent(std::string_view currency, int amount, std::string_view itemType, std::string_view itemId,
                        std::string_view cartType);
  void AddAdEvent(std::string_view action, std::string_view adType, std::string_view sdkName,
                  std::string_view placement);
  // Impression data the second network reports; recorded while subscribed.
  void ReportOakImpression(const nlohmann::json& data);

  // Back to not initialised and not subscribed. For tests.
  void Reset();

 private:
  // Made by the engine's services (Get), posting to that engine's main-thread queue.
 public:
  explicit ProgressionAnalyticsService(engine::Services& services) : queue_(&services.Get<engine::MainThreadQueue>()) {}

 private:
  engine::MainThreadQueue* queue_;
  bool initialized_ = false;
  bool oakSubscribed_ = false;
  std::vector<std::pair<std::string, std::uint64_t>> acornSubscriptions_;
};

}  // namespace sdk
