#include "ads/DeviceRamCheck.h"

#include "platform/host/HostActivity.h"

void DeviceRamCheck::Awake() {
  if (!Instance) Instance = this;
}

void DeviceRamCheck::Native_RAM_Check() {
  auto* manager = host::HostActivity::Current().GetSystemService<host::ActivityManager>("activity");
  host::MemoryInfo info;
  if (manager && manager->getMemoryInfo(info)) {
    // Bytes to megabytes in 32-bit floats: the count as a float times 2^-20.
    totalMemoryMB = float(info.totalMem) * 9.536743e-07f;
    availableMemoryMB = float(info.availMem) * 9.536743e-07f;
  }
  RamCheck();
}

void DeviceRamCheck::RamCheck() {
  // Written as "at least" comparisons so a NaN on either side refuses ads.
  Ram_Ok = totalMemoryMB >= deviceMemNeeded && availableMemoryMB >= No_Ads_Threshold;
}

void DeviceRamCheck::Describe(engine::TypeBuilder<DeviceRamCheck>& t) {
  t.Field("deviceMemNeeded", &DeviceRamCheck::deviceMemNeeded)
      .Field("totalMemoryMB", &DeviceRamCheck::totalMemoryMB)
      .Field("availableMemoryMB", &DeviceRamCheck::availableMemoryMB)
      .Field("No_Ads_Threshold", &DeviceRamCheck::No_Ads_Threshold)
      .Field("Ram_Ok", &DeviceRamCheck::Ram_Ok)
      .Operation("Native_RAM_Check", &DeviceRamCheck::Native_RAM_Check)
      .Operation("RamCheck", &DeviceRamCheck::RamCheck);
}

RG_COMPONENT(DeviceRamCheck)
