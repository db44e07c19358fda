/*
 * Takes one delayed reading of the memory gate and copies its four figures into texts; later
 * checks by other code do not refresh them.
 */
#include "ads/RamManager.h"

#include <cstdio>

#include "ads/DeviceRamCheck.h"
#include "platform/engine/Log.h"

namespace {

// An unassigned text only logs a warning, so the remaining ones are still written.
void SetText(const engine::Ref<ui::Text>& text, const char* field, std::string value) {
  if (ui::Text* t = text.get()) t->SetText(std::move(value));
  else engine::Log::Warning(std::string("RamManager: ") + field + " text is not set");
}

}  // namespace

void RamManager::Start() { StartRoutine(ReadOut(), "ReadOut"); }

std::string RamManager::FormatMegabytes(float megabytes) {
  char buffer[32];
  // Trailing zeros are dropped: 1536.5 gives "1536.5". From eight whole digits on the form turns
  // exponential: 12345678 gives "1.234568e+07".
  std::snprintf(buffer, sizeof buffer, "%.7g", double(megabytes));
  return buffer;
}

engine::Routine RamManager::ReadOut() {
  co_await engine::WaitForSeconds{10};
  DeviceRamCheck* gate = DeviceRamCheck::Instance.get();
  // Without a gate the texts keep their scene content.
  if (!gate) co_return;
  // Must precede the reads below, which take the figures this check leaves in the gate.
  gate->Native_RAM_Check();
  SetText(TotalRAM, "TotalRAM", "Total RAM: " + FormatMegabytes(gate->totalMemoryMB) + " MB");
  SetText(AvailableRAM, "AvailableRAM", "Available RAM: " + FormatMegabytes(gate->availableMemoryMB) + " MB");
  SetText(RAMNeeded, "RAMNeeded", "RAM Needed: " + FormatMegabytes(gate->deviceMemNeeded) + " MB");
  SetText(RAMThreshold, "RAMThreshold", "Min RAM For Ads: " + FormatMegabytes(gate->No_Ads_Threshold) + " MB");
}

void RamManager::Describe(engine::TypeBuilder<RamManager>& t) {
  t.Field("TotalRAM", &RamManager::TotalRAM)
      .Field("AvailableRAM", &RamManager::AvailableRAM)
      .Field("RAMNeeded", &RamManager::RAMNeeded)
      .Field("RAMThreshold", &RamManager::RAMThreshold);
}

RG_COMPONENT(RamManager)
