#pragma once
// The RAM gate: refuses ads on a device with too little total memory or too
// little free memory at the moment of the check. The thresholds come from the
// remote settings document at each apply.
#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"

class DeviceRamCheck : public engine::Component {
 public:
  float deviceMemNeeded = 0;                           // least total memory for ads, MB
  float totalMemoryMB = 0;                             // last measured total memory, MB
  float availableMemoryMB = 0;                         // last measured free memory, MB
  float No_Ads_Threshold = 0;                          // least free memory for ads, MB
  bool Ram_Ok = false;                                 // result of the last check: ads are allowed
  static inline engine::Ref<DeviceRamCheck> Instance;  // the published gate

  // Publishes this gate unless one is published already.
  void Awake() override;

  // Measures the memory figures through the host bridge (keeping the last ones
  // when the host cannot report them), then decides `Ram_Ok`.
  void Native_RAM_Check();
  // Decides `Ram_Ok` from the stored figures: both at least their threshold (a NaN fails).
  void RamCheck();

  // Field table for scene data; operations by name.
  static void Describe(engine::TypeBuilder<DeviceRamCheck>& t);
};
