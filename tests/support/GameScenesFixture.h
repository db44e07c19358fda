#pragma once
// The settings fixture ready to play the game's own scenes: the screen, the
// input state and the scene-data cache reset, and the game's assets prepared.
#include <gtest/gtest.h>

#include "app/GameCommands.h"
#include "platform/engine/SceneData.h"
#include "platform/input/Input.h"
#include "platform/render/Screen.h"
#include "support/SettingsFixture.h"

namespace testing_support {

class GameScenesFixture : public SettingsFixture {
 protected:
  void SetUp() override {
    SettingsFixture::SetUp();
    render::Screen::Reset();
    input::Input::Reset();
    engine::SceneData::ClearCache();
    ASSERT_GT(GameCommands::PrepareAssets(), 1);
  }
};

}  // namespace testing_support
