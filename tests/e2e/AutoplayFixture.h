#pragma once
// Fixture for whole headless games played by autoplay: the process-wide state
// reset before each game, autoplay attached as the engine's input, and the two
// tolerance runs every gameplay scene must pass (the tracks shifted in time and
// moved on screen, and every character of the carousel).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/Autoplay.h"
#include "app/GameCommands.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/input/InputSystem.h"

namespace testing_support {

class AutoplayFixture : public ::testing::Test {
 protected:
  void SetUp() override { engine::Log::SetStderrLevel(engine::LogLevel::Warning); }

  // The suite's game: from a fresh engine to the end of `autoplay`'s run.
  virtual void Play(engine::Engine& e, Autoplay& autoplay) = 0;

  // Makes `autoplay` the engine's input and one of its subsystems, and
  // prepares the assets (a fatal failure when there are none).
  static void Attach(engine::Engine& e, Autoplay& autoplay) {
    e.AdoptSubsystem(std::make_unique<input::InputSystem>(&autoplay));
    e.AddSubsystem(&autoplay);
    ASSERT_GT(GameCommands::PrepareAssets(), 1);
  }
  // Steps frames until `autoplay` finishes, at most `maxFrames`, then detaches it.
  static void PlayOut(engine::Engine& e, Autoplay& autoplay, int maxFrames) {
    for (int i = 0; i < maxFrames && !autoplay.finished(); ++i) e.Frame();
    e.RemoveSubsystem(&autoplay);
  }

  // Every one of `missions` missions is still won with every track played
  // earlier or later and every touch moved by 20 pixels, each way.
  void ExpectTracksWinShiftedAndMoved(int missions) {
    struct Row {
      double shift;
      engine::Vec2 offset;
    };
    const Row rows[] = {{-0.2, {-20, -20}}, {0.4, {20, 20}}, {-0.2, {20, -20}}, {0.4, {-20, 20}}};
    for (const Row& r : rows) {
      SCOPED_TRACE("shift " + std::to_string(r.shift) + " s, offset " + std::to_string(int(r.offset.x)) + "," +
                   std::to_string(int(r.offset.y)) + " px");
      SetUp();
      engine::Engine e;
      Autoplay autoplay(missions, 20);
      autoplay.trackTimeShift = r.shift;
      autoplay.trackPixelOffset = r.offset;
      Play(e, autoplay);
      EXPECT_EQ(autoplay.won().size(), std::size_t(missions));
      EXPECT_EQ(autoplay.exitCode(), 0);
    }
  }

  // Every character of the carousel but the first (which every other run
  // plays) wins every one of `missions` missions.
  void ExpectEveryCharacterWins(int missions) {
    for (int character = 1; character < 6; ++character) {
      SCOPED_TRACE("character " + std::to_string(character));
      SetUp();
      engine::Engine e;
      e.prefs().SetInt("CurrentCharacter", character);
      Autoplay autoplay(missions, 20);
      Play(e, autoplay);
      EXPECT_EQ(autoplay.won().size(), std::size_t(missions));
      EXPECT_EQ(autoplay.exitCode(), 0);
    }
  }
};

}  // namespace testing_support
