#pragma once
// Test component of the progression analytics service: starts it on its first
// frame, and EventTest logs one design event to show the service works.
#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"

class ProgressionEvents : public engine::Component {
 public:
  // Initialises the progression analytics service.
  void Start() override;
  // Logs the design event "Progression Analytics Is Working Properly".
  void EventTest();

  static void Describe(engine::TypeBuilder<ProgressionEvents>& t);
};
