#pragma once
// The settings fixture ready to play the game's own scenes: the scene-data
// cache cleared and the game's assets prepared.
#include <gtest/gtest.h>

#include "app/GameCommands.h"
#include "support/SettingsFixture.h"

namespace testing_support {

class GameScenesFixture : public SettingsFixture {
 protected:
  void SetUp() override {
    SettingsFixture::SetUp();
    ASSERT_GT(GameCommands::PrepareAssets(), 1);
  }
};

}  // namespace testing_support
