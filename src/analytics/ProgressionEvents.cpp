/*
 * Starts the progression analytics service and offers EventTest as a named operation that adds one
 * fixed design event, without checking that Start ran first.
 */
#include "analytics/ProgressionEvents.h"

#include "platform/sdk/ProgressionAnalyticsService.h"

void ProgressionEvents::Start() { sdk::ProgressionAnalyticsService::Get().Initialize(); }

void ProgressionEvents::EventTest() {
  sdk::ProgressionAnalyticsService::Get().AddDesignEvent("Progression Analytics Is Working Properly");
}

void ProgressionEvents::Describe(engine::TypeBuilder<ProgressionEvents>& t) {
  t.Operation("EventTest", &ProgressionEvents::EventTest);
}

RG_COMPONENT(ProgressionEvents)
