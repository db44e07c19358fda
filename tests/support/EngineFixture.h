#pragma once
// The base fixture: a fresh engine with in-memory stored settings, a fixed frame
// time and an empty log, so each test starts from nothing. The engine's services
// (input, screen, layers, the stand-ins of outside services ...) are made fresh
// with it and end with it, so a fixture never resets them by hand.
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace testing_support {

class EngineFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetStderrLevel(engine::LogLevel::Warning);
    // What a test without an engine left in the services the next engine would
    // take over (see engine/Services.h) is not this test's.
    if (!engine::Engine::TryGet()) engine::Services::Current().Clear();
    engine_ = std::make_unique<engine::Engine>(Config());
  }
  void TearDown() override { engine_.reset(); }
  virtual engine::EngineConfig Config() { return {}; }

  engine::Engine& E() { return *engine_; }
  engine::Object* Create(const char* name, engine::Object* parent = nullptr) {
    return engine_->CreateObject(name, parent);
  }
  void Frames(int n) { engine_->RunFrames(n); }
  // Steps frames until `seconds` of real time have passed (game time too at scale 1).
  void Seconds(float seconds) { engine_->RunFor(seconds); }

  std::unique_ptr<engine::Engine> engine_;
};

}  // namespace testing_support
