#pragma once
// On-screen read-out of the memory figures: 10 s of game time after its first
// frame it runs the RAM check once and writes the four texts.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/ComponentType.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/ui/Text.h"

class RamManager : public engine::Component {
 public:
  engine::Ref<ui::Text> TotalRAM;      // "Total RAM: <MB> MB"
  engine::Ref<ui::Text> AvailableRAM;  // "Available RAM: <MB> MB"
  engine::Ref<ui::Text> RAMNeeded;     // "RAM Needed: <MB> MB"
  engine::Ref<ui::Text> RAMThreshold;  // "Min RAM For Ads: <MB> MB"

  // Starts the read-out routine.
  void Start() override;

  // A figure in general decimal form with up to seven significant digits (2048 -> "2048").
  static std::string FormatMegabytes(float megabytes);

  // Field table for scene data.
  static void Describe(engine::TypeBuilder<RamManager>& t);

 private:
  engine::Routine ReadOut();
};
