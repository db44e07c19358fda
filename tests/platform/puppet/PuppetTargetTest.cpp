// The target skeleton's breathing: each step the spine and chest turn about x
// from their built pose, exactly as the Euler turn of the breathing angle gives.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/Time.h"
#include "platform/puppet/PuppetTarget.h"
#include "support/EngineFixture.h"

namespace {

using engine::Quat;

// Notes the game time of the last physics step it saw.
class StepClock : public engine::Component {
 public:
  double at = -1;
  void FixedUpdate() override { at = engine::Time::time(); }
};

class PuppetTargetTest : public testing_support::EngineFixture {
 protected:
  engine::EngineConfig Config() override {
    engine::EngineConfig c;
    c.frameDelta = engine::Time::kFixedDelta;  // one physics step per frame
    return c;
  }
};

TEST_F(PuppetTargetTest, BreathingTurnsSpineAndChestExactlyAsTheEulerTurn) {
  const float kNaN = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float angle, period;
  } rows[] = {
      {1.5f, 0.1f}, {-1.5f, 0.1f},  {0.0f, 0.1f},  {-0.0f, 0.1f}, {37.0f, 0.07f},
      {-200, 0.3f}, {1e-30f, 0.1f}, {1e30f, 0.1f}, {1.5f, 4.0f},
  };
  const Quat spineRest = Quat::Euler(5, 10, 15), chestRest = Quat::Euler(-30, 2, 40);
  auto* clock = Create("Clock")->AddComponent<StepClock>();
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "angle " << row.angle << ", period " << row.period);
    engine::Object* root = Create("Target");
    root->SetActive(false);
    engine::Object* spine = Create("spine", Create("pelvis", root));
    engine::Object* chest = Create("chest", spine);
    spine->SetLocalRotation(spineRest);
    chest->SetLocalRotation(chestRest);
    auto* target = root->AddComponent<puppet::PuppetTarget>();
    target->breathingAngle = row.angle;
    target->breathingPeriod = row.period;
    root->SetActive(true);
    for (int frame = 0; frame < 12; ++frame) {
      clock->at = -1;
      Frames(1);
      ASSERT_GE(clock->at, 0);
      const float phase = float(std::sin(clock->at * 2 * engine::kPi / row.period));
      const Quat spineWant = (spineRest * Quat::Euler(row.angle * 0.4f * phase, 0, 0)).Normalized();
      const Quat chestWant = (chestRest * Quat::Euler(row.angle * 0.6f * phase, 0, 0)).Normalized();
      EXPECT_TRUE(engine::SameBits(spine->localRotation(), spineWant)) << "frame " << frame;
      EXPECT_TRUE(engine::SameBits(chest->localRotation(), chestWant)) << "frame " << frame;
    }
    root->SetActive(false);
  }
  // A breathing angle that is not a number leaves the pose as built.
  engine::Object* root = Create("Target");
  root->SetActive(false);
  engine::Object* spine = Create("spine", root);
  spine->SetLocalRotation(spineRest);
  const Quat built = spine->localRotation();
  root->AddComponent<puppet::PuppetTarget>()->breathingAngle = kNaN;
  root->SetActive(true);
  Frames(3);
  EXPECT_TRUE(engine::SameBits(spine->localRotation(), built));
}

}  // namespace
