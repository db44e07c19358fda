// The camera rig as the game uses it: a mission's virtual camera following and
// looking at a target, the shake's noise gain, and an extension pinning the height.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/camrig/RigCameraDriver.h"
#include "platform/camrig/RigExtension.h"
#include "platform/camrig/VirtualCamera.h"
#include "support/EngineFixture.h"

namespace {

using engine::Vec3;

// Pins the final camera height, as the game's height lock does.
class PinY : public camrig::RigExtension {
 public:
  float y = 10;
  int finalizeCalls = 0;
  int stagesSeen = 0;
  void PostPipelineStage(camrig::VirtualCamera&, camrig::RigStage stage, camrig::CameraState& s, float) override {
    ++stagesSeen;
    if (stage == camrig::RigStage::Finalize) {
      ++finalizeCalls;
      s.rawPosition.y = y;
    }
  }
};

// Moves its object along x at a constant speed every frame.
class Mover : public engine::Component {
 public:
  float speed = 3;
  void Update() override { object().Translate({speed * engine::Time::deltaTime(), 0, 0}, engine::Space::World); }
};

class CameraRigTest : public testing_support::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    cam = Create("Main Camera");
    driver = cam->AddComponent<camrig::RigCameraDriver>();
    target = Create("Target");
    target->SetPosition({1, 2, 0});
    vcamObj = Create("VCam");
    vcam = vcamObj->AddComponent<camrig::VirtualCamera>();
    vcam->SetFollow(target);
    vcam->SetLookAt(target);
    vcam->followOffset = {0, 1, -10};
  }
  engine::Object *cam = nullptr, *target = nullptr, *vcamObj = nullptr;
  camrig::RigCameraDriver* driver = nullptr;
  camrig::VirtualCamera* vcam = nullptr;
};

TEST_F(CameraRigTest, FollowsAMovingTargetAndLooksAtIt) {
  target->AddComponent<Mover>();
  Frames(1);
  EXPECT_EQ(driver->liveCamera(), vcam);
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    Vec3 expected = target->position() + Vec3{0, 1, -10};
    ASSERT_NEAR(cam->position().x, expected.x, 1e-4f) << "frame " << i;
    ASSERT_NEAR(cam->position().y, expected.y, 1e-4f);
    ASSERT_NEAR(cam->position().z, expected.z, 1e-4f);
  }
  EXPECT_GT(target->position().x, 3.5f);  // it really moved
  Vec3 toTarget = (target->position() - cam->position()).Normalized();
  EXPECT_GT(engine::Dot(cam->forward(), toTarget), 0.9999f);
}

TEST_F(CameraRigTest, DampedFollowLagsThenCatchesUp) {
  vcam->positionDamping = 0.5f;
  Frames(1);
  target->SetPosition({6, 2, 0});
  Frames(3);
  float lag = 6 - cam->position().x;
  EXPECT_GT(lag, 0.5f);
  Seconds(2);
  EXPECT_NEAR(cam->position().x, 6, 0.01f);
  // Off the air while its target moved: back live, it cuts to the target instead of gliding.
  auto* other = Create("Other")->AddComponent<camrig::VirtualCamera>();
  other->priority = 50;
  Frames(2);
  target->SetPosition({-4, 2, 0});
  Frames(2);
  other->SetEnabled(false);
  Frames(1);
  EXPECT_NEAR(cam->position().x, -4, 1e-4f);
}

TEST_F(CameraRigTest, NoiseGainZeroIsStillAndGainTwoPointFiveMoves) {
  struct Run {
    float gain;
    bool moves;
  };
  for (Run run : {Run{0, false}, Run{2.5f, true}}) {
    vcam->noiseAmplitudeGain = run.gain;
    Frames(1);
    Vec3 first = cam->position();
    engine::Quat firstRot = cam->rotation();
    float maxMove = 0, maxTurn = 0;
    for (int i = 0; i < 60; ++i) {
      Frames(1);
      maxMove = std::max(maxMove, engine::Distance(cam->position(), first));
      maxTurn = std::max(maxTurn, engine::Angle(cam->rotation(), firstRot));
    }
    if (run.moves) {
      EXPECT_GT(maxMove, 0.05f) << "gain " << run.gain;
      EXPECT_GT(maxTurn, 0.2f) << "gain " << run.gain;
    } else {
      EXPECT_EQ(maxMove, 0.0f) << "gain " << run.gain;
      EXPECT_LT(maxTurn, 1e-3f) << "gain " << run.gain;
    }
  }
  // Turning the gain back to 0 (the end of a shake) returns the camera to its rest pose.
  vcam->noiseAmplitudeGain = 0;
  Frames(1);
  EXPECT_NEAR(cam->position().x, 1, 1e-4f);
  EXPECT_NEAR(cam->position().y, 3, 1e-4f);
}

TEST_F(CameraRigTest, ExtensionPinsTheFinalHeight) {
  auto* pin = vcamObj->AddComponent<PinY>();
  pin->y = 7.5f;
  target->AddComponent<Mover>();
  Frames(10);
  EXPECT_FLOAT_EQ(cam->position().y, 7.5f);
  EXPECT_NEAR(cam->position().x, target->position().x, 1e-4f);  // other axes still follow
  EXPECT_EQ(pin->finalizeCalls, 10);
  EXPECT_EQ(pin->stagesSeen, 40);  // body, aim, noise, finalize every frame
  // Disabled, it no longer pins.
  pin->SetEnabled(false);
  Frames(1);
  EXPECT_NEAR(cam->position().y, 3, 1e-4f);
}

TEST_F(CameraRigTest, HighestPriorityDrivesAndDisablingHandsBack) {
  auto* otherObj = Create("Other");
  otherObj->SetPosition({-20, 5, -5});
  auto* other = otherObj->AddComponent<camrig::VirtualCamera>();
  other->priority = 20;
  Frames(1);
  EXPECT_EQ(driver->liveCamera(), other);
  EXPECT_NEAR(cam->position().x, -20, 1e-4f);  // no follow target: stays at its own object
  otherObj->SetActive(false);
  Frames(1);
  EXPECT_EQ(driver->liveCamera(), vcam);
  EXPECT_NEAR(cam->position().x, 1, 1e-4f);
  // Retargeting (a character swap) moves the camera to the new target.
  auto* second = Create("Target2");
  second->SetPosition({30, 0, 0});
  vcam->SetFollow(second);
  vcam->SetLookAt(second);
  Frames(1);
  EXPECT_NEAR(cam->position().x, 30, 1e-4f);
  // The follow target destroyed: the camera stays put, nothing is logged as an error.
  E().Destroy(second);
  Frames(2);
  EXPECT_NEAR(cam->position().x, 30, 1e-4f);
  EXPECT_EQ(engine::Log::Count("EmptyReference"), 0);
}

}  // namespace
