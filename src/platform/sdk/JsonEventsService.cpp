/*
 * Hands named events, and the call that sends them, to the shared analytics queue under one
 * service name; the parameter text travels as one string, not parsed here.
 */
#include "platform/sdk/JsonEventsService.h"

#include <nlohmann/json.hpp>

#include "platform/sdk/AnalyticsQueue.h"

namespace sdk {

void JsonEventsService::ReportEvent(std::string_view name, std::string_view parameterText) {
  AnalyticsQueue::Get().Enqueue(kService, name, {{"data", std::string(parameterText)}}, false);
}

void JsonEventsService::ReportEvent(std::string_view name) {
  AnalyticsQueue::Get().Enqueue(kService, name, nlohmann::json::object(), false);
}

void JsonEventsService::SendEvents() { AnalyticsQueue::Get().Release(kService); }

}  // namespace sdk
