// Camera framing on every screen shape, mission camera spots and followers, on
// the engine's real cameras: the stage's action area stays inside the view and
// fills it from tall portrait phones to wide desktop windows, resized live.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "game/CameraResolutionAdjustment.h"
#include "game/CameraShake.h"
#include "game/ChangeCamPos.h"
#include "game/CustomLockCameraY.h"
#include "game/GameManager.h"
#include "game/OrthographicCameraFollower.h"
#include "game/UpdateCamTarget.h"
#include "platform/camrig/RigCameraDriver.h"
#include "platform/camrig/VirtualCamera.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Screen.h"
#include "support/RagdollFixture.h"

using engine::Vec3;

namespace {

class CameraFramingTest : public testing_support::RagdollFixture {
 protected:
  render::Camera* Cam() { return camera_->GetComponent<render::Camera>(); }
  // An orthographic main camera looking at `centre` with half-height `size`.
  render::Camera* Ortho(Vec3 centre, float size) {
    camera_->SetPosition({centre.x, centre.y, -10});
    render::Camera* cam = Cam();
    cam->orthographic = true;
    cam->orthographicSize = size;
    return cam;
  }
  CameraResolutionAdjustment* Framing(bool maintainWidth, int adapt = 0, float referenceAspect = 0,
                                      bool keepHeight = false) {
    auto* f = camera_->AddComponent<CameraResolutionAdjustment>();
    f->maintainwidth = maintainWidth;
    f->adaptposition = adapt;
    f->referenceAspect = referenceAspect;
    f->keepHeight = keepHeight;
    return f;
  }
  // The screen rectangle (pixels) that a world box covers.
  struct ScreenBox {
    float minX, minY, maxX, maxY;
  };
  ScreenBox OnScreen(const engine::Bounds& b) {
    ScreenBox s{1e9f, 1e9f, -1e9f, -1e9f};
    for (float x : {b.min().x, b.max().x})
      for (float y : {b.min().y, b.max().y}) {
        const Vec3 p = Cam()->WorldToScreenPoint({x, y, b.center.z});
        s.minX = std::min(s.minX, p.x), s.maxX = std::max(s.maxX, p.x);
        s.minY = std::min(s.minY, p.y), s.maxY = std::max(s.maxY, p.y);
      }
    return s;
  }
  engine::Bounds Prop(const char* name, Vec3 at, Vec3 size) {
    engine::Object* o = Create(name);
    o->SetPosition(at);
    o->SetLocalScale(size);
    return o->AddComponent<render::MeshRenderer>()->bounds();
  }
};

// The stage is authored for a 16:9 window: an action area 12.8 wide and 7.2
// tall around the camera spot. Whatever the screen's shape, and whatever shape
// it had at launch, the whole area is visible and touches two opposite edges.
TEST_F(CameraFramingTest, ActionAreaFitsAndFillsEveryScreenShape) {
  struct Row {
    const char* reason;
    int width, height;
  };
  const Row rows[] = {
      {"tall portrait phone 9:21", 900, 2100}, {"portrait phone 9:19.5", 1080, 2340}, {"tablet 4:3", 1024, 768},
      {"desktop window 16:9", 1280, 720},      {"wide desktop 21:9", 2520, 1080},
  };
  const Vec3 spot{-0.2f, 1.6f, 0};
  // The area's extremes: a wall at each side and a cloud over the top.
  const engine::Bounds left = Prop("LeftWall", {spot.x - 6.1f, 0.5f, 0}, {0.6f, 3, 1});
  const engine::Bounds right = Prop("RightWall", {spot.x + 6.1f, 0.5f, 0}, {0.6f, 3, 1});
  const engine::Bounds top = Prop("Cloud", {spot.x, spot.y + 3.3f, 0}, {2, 0.6f, 1});
  const engine::Bounds bottom = Prop("PitFloor", {spot.x, spot.y - 3.3f, 0}, {2, 0.6f, 1});
  for (const Row& launch : {rows[1], rows[3]}) {
    SCOPED_TRACE(std::string("launched as ") + launch.reason);
    render::Screen::SetSize(launch.width, launch.height);
    Ortho(spot, 3.6f);
    CameraResolutionAdjustment* f = Framing(true, 0, 16.0f / 9.0f, true);
    Frames(1);
    for (const Row& row : rows) {
      SCOPED_TRACE(row.reason);
      render::Screen::SetSize(row.width, row.height);  // a live resize
      Frames(1);
      const float w = float(row.width), h = float(row.height);
      const ScreenBox l = OnScreen(left), r = OnScreen(right), t = OnScreen(top), b = OnScreen(bottom);
      EXPECT_GE(l.minX, -0.5f);
      EXPECT_LE(r.maxX, w + 0.5f);
      EXPECT_LE(t.maxY, h + 0.5f);
      EXPECT_GE(b.minY, -0.5f);
      // Fills: the area reaches both side edges or both top and bottom edges.
      const bool fillsWidth = l.minX < 0.01f * w && r.maxX > 0.99f * w;
      const bool fillsHeight = b.minY < 0.01f * h && t.maxY > 0.99f * h;
      EXPECT_TRUE(fillsWidth || fillsHeight)
          << "left " << l.minX << " right " << r.maxX << " bottom " << b.minY << " top " << t.maxY;
      EXPECT_FLOAT_EQ(Cam()->orthographicSize, std::max(3.6f, 3.6f * (16.0f / 9.0f) / (w / h)));
    }
    camera_->RemoveComponent(f);
    Frames(1);
  }
}

// Without a reference aspect or kept height, the width seen at the first frame is
// what stays: a screen twice as tall for the same width doubles the size.
TEST_F(CameraFramingTest, KeepsTheWidthSeenAtStart) {
  render::Screen::SetSize(1280, 720);
  Ortho({0, 1, 0}, 5);
  CameraResolutionAdjustment* f = Framing(true);
  Frames(1);
  EXPECT_FLOAT_EQ(f->defaultheight(), 5);
  EXPECT_FLOAT_EQ(f->defaultwidth(), 5 * 1280.0f / 720.0f);
  for (int height : {1440, 360, 720}) {
    SCOPED_TRACE(height);
    render::Screen::SetSize(1280, height);
    Frames(1);
    EXPECT_FLOAT_EQ(Cam()->orthographicSize, 5 * float(height) / 720.0f);
    EXPECT_FLOAT_EQ(Cam()->orthographicSize * Cam()->aspect(), f->defaultwidth()) << "the visible width is unchanged";
  }
}

// The framing follows whichever camera is the main one now: re-tagging,
// disabling and destroying cameras hand the job over at the next frame, and the
// camera that is not the main one is left alone.
TEST_F(CameraFramingTest, ReframesWhicheverCameraIsMainNow) {
  render::Screen::SetSize(1280, 720);
  render::Camera* first = Ortho({0, 1, 0}, 5);
  auto* f = Create("Framing")->AddComponent<CameraResolutionAdjustment>();
  engine::Object* otherObject = Create("Other camera");
  auto* other = otherObject->AddComponent<render::Camera>();
  other->orthographic = true;
  other->orthographicSize = 3;
  const engine::Ref<render::Camera> otherRef(other);
  Frames(1);
  ASSERT_EQ(render::Camera::main(), first);
  struct Step {
    const char* why;
    std::function<void()> change;
    bool otherIsMain;  // after the change
  };
  const Step steps[] = {
      {"nothing changes: the main camera keeps the job", [] {}, false},
      {"the tag moves to the other camera",
       [&] {
         camera_->SetTag("Untagged");
         otherObject->SetTag("MainCamera");
       },
       true},
      {"the tagged camera is disabled: the first active camera takes over", [&] { other->SetEnabled(false); }, false},
      {"the tagged camera is enabled again", [&] { other->SetEnabled(true); }, true},
      {"the tagged camera's object is destroyed", [&] { E().Destroy(otherObject); }, false},
  };
  int height = 720;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.why);
    s.change();
    Frames(1);  // in force (a destroyed object goes at the end of this frame)
    render::Camera* framed = s.otherIsMain ? other : first;
    render::Camera* left = s.otherIsMain ? first : otherRef.get();
    ASSERT_EQ(render::Camera::main(), framed);
    const float leftSize = left ? left->orthographicSize : 0;
    height += 60;
    render::Screen::SetSize(1280, height);
    Frames(1);
    EXPECT_FLOAT_EQ(framed->orthographicSize, f->SizeFor(1280.0f / float(height)));
    if (left) {
      EXPECT_EQ(left->orthographicSize, leftSize);
    }
  }
  EXPECT_FALSE(otherRef);
}

// Shifting instead of keeping the width: x = (start half-width − half-width now)
// × adaptposition, that offset alone; y and z as at start; the size untouched.
TEST_F(CameraFramingTest, ShiftsSidewaysByTheLostHalfWidth) {
  for (int adapt : {1, -1, 0}) {
    SCOPED_TRACE(adapt);
    render::Screen::SetSize(1600, 900);
    Ortho({3, 2, 0}, 4);
    CameraResolutionAdjustment* f = Framing(false, adapt);
    Frames(1);
    render::Screen::SetSize(1200, 900);  // narrower: 4:3
    Frames(1);
    const float lost = 4 * 16.0f / 9.0f - 4 * 4.0f / 3.0f;
    EXPECT_NEAR(camera_->position().x, lost * float(adapt), 1e-4f) << "the starting x is not added";
    EXPECT_FLOAT_EQ(camera_->position().y, 2);
    EXPECT_FLOAT_EQ(camera_->position().z, -10);
    EXPECT_FLOAT_EQ(Cam()->orthographicSize, 4);
    camera_->RemoveComponent(f);
    Frames(1);
  }
}

// A mission's camera spot: the main camera moves there (position and rotation),
// later shakes jitter around the spot and settle on it, and the light turns.
TEST_F(CameraFramingTest, MissionMovesTheMainCameraToItsSpotAndShakesSettleThere) {
  GameManager* manager = Manager(5);
  auto* shake = camera_->AddComponent<CameraShake>();
  shake->shakeDuration = 0.3f;
  manager->camera_Obj = camera_;
  engine::Object* spot = Create("CamSpot");
  spot->SetPosition({4, 2.5f, -10});
  spot->SetEulerAngles({0, 0, 5});
  engine::Object* light = Create("Light");
  engine::Object* mission = Create("Mission 13");
  mission->SetActive(false);
  auto* change = mission->AddComponent<ChangeCamPos>();
  change->mainCam = camera_;
  change->camPos = spot;
  change->isDirectionLightChange = true;
  change->directionalLight = light;
  Frames(1);
  mission->SetActive(true);
  Frames(1);
  EXPECT_EQ(camera_->position(), spot->position());
  EXPECT_NEAR(camera_->eulerAngles().z, 5, 1e-3f);
  const engine::Quat want = engine::Quat::Euler(ChangeCamPos::kLightEuler), got = light->rotation();
  EXPECT_GT(std::fabs(want.x * got.x + want.y * got.y + want.z * got.z + want.w * got.w), 0.9999f);

  manager->OnLevelComplete();  // a death shakes the gameplay camera
  Frames(5);
  EXPECT_GT((camera_->position() - spot->position()).Length(), 1e-4f) << "shaking";
  Frames(60);
  EXPECT_FALSE(shake->isShake);
  EXPECT_LT((camera_->position() - spot->position()).Length(), 1e-4f) << "settled on the spot, not the old place";
}

// A mission with its own camera: the main camera goes off, the mission's camera
// comes on and is the one later deaths shake.
TEST_F(CameraFramingTest, MissionWithItsOwnCameraMakesLaterShakesActOnIt) {
  GameManager* manager = Manager(5);
  auto* mainShake = camera_->AddComponent<CameraShake>();
  manager->camera_Obj = camera_;
  engine::Object* mission = Create("Mission 14");
  mission->SetActive(false);
  engine::Object* own = Create("MissionCam", mission);
  own->SetActive(false);
  own->SetPosition({0, 3, -10});
  own->AddComponent<render::Camera>();
  auto* ownShake = own->AddComponent<CameraShake>();
  auto* change = mission->AddComponent<ChangeCamPos>();
  change->mainCam = camera_;
  change->isCamChange = true;
  change->NewCam = own;
  Frames(1);
  mission->SetActive(true);
  Frames(1);
  EXPECT_FALSE(camera_->activeSelf());
  EXPECT_TRUE(own->activeInHierarchy());
  EXPECT_EQ(manager->camera_Obj.get(), own);
  EXPECT_EQ(render::Camera::main(), own->GetComponent<render::Camera>());
  manager->OnLevelComplete();
  EXPECT_TRUE(ownShake->isShake);
  EXPECT_FALSE(mainShake->isShake);
}

// The follower's dead zone (±5 by ±5): a target 4 units away leaves the camera
// still; 6 units away it glides until the target is back inside, then stops.
TEST_F(CameraFramingTest, FollowerStaysInItsDeadZoneAndGlidesOnceTheTargetLeavesIt) {
  struct Row {
    const char* reason;
    Vec3 offset;
    bool moves;
  };
  const Row rows[] = {
      {"4 along x: inside", {4, 0, 0}, false},
      {"exactly at the edge: inside", {5, -5, 0}, false},
      {"6 along x: glides", {6, 0, 0}, true},
      {"6 down along y: glides", {0, -6, 0}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.reason);
    engine::Object* cam = Create("FollowCam");
    cam->SetPosition({1, 2, -10});
    engine::Object* target = Create("Target");
    target->SetPosition(cam->position() + row.offset + Vec3{0, 0, 10});
    auto* follower = cam->AddComponent<OrthographicCameraFollower>();
    follower->target = target;
    const Vec3 start = cam->position();
    Steps(1);
    if (!row.moves) {
      Steps(100);
      EXPECT_EQ(cam->position(), start);
      EXPECT_EQ(follower->velocity(), Vec3{});
    } else {
      EXPECT_NE(cam->position(), start) << "starts at once";
      Vec3 last = cam->position();
      int steps = 0;
      auto outside = [&] {
        const Vec3 d = target->position() - cam->position();
        return std::fabs(d.x) > 5 || std::fabs(d.y) > 5;
      };
      while (outside() && steps < 500) {
        Steps(1);
        ++steps;
        EXPECT_LE((target->position() - cam->position()).Length(), (target->position() - last).Length() + 1e-5f);
        last = cam->position();
      }
      EXPECT_FALSE(outside()) << "glided back within the dead zone";
      Steps(50);
      EXPECT_EQ(cam->position(), last) << "and stopped there";
      EXPECT_FLOAT_EQ(cam->position().z, -10);
    }
    E().Destroy(cam);
    E().Destroy(target);
    Steps(1);
  }
}

// A camera following a thrown body through a proxy point: every step, before the
// world moves, the proxy takes the body's place, and the camera keeps the body
// close.
TEST_F(CameraFramingTest, CameraFollowsAThrownBodyThroughItsProxy) {
  engine::Object* body = Box("Puppet", {0, 1, 0}, {0.4f, 1.6f, 0.4f}, "Ragdoll", 5, true);
  engine::Object* proxy = Create("CamTarget");
  proxy->AddComponent<UpdateCamTarget>()->targetPos = body;
  engine::Object* cam = Create("FollowCam");
  cam->SetPosition({0, 1, -10});
  auto* follower = cam->AddComponent<OrthographicCameraFollower>();
  follower->target = proxy;
  follower->followOffsetX = 2;
  follower->followOffsetY = 2;
  Steps(1);
  body->GetComponent<physics::Rigidbody>()->SetVelocity({8, 3, 0});
  float worst = 0;
  for (int i = 0; i < 150; ++i) {
    const Vec3 before = body->position();
    Steps(1);
    EXPECT_EQ(proxy->position(), before);
    worst = std::max(worst, std::fabs(body->position().x - cam->position().x));
  }
  EXPECT_GT(cam->position().x, 20) << "the camera went along";
  EXPECT_LT(worst, 2 + 8 * 0.3f * 2) << "it lags the body by no more than its glide";
}

// The height lock on a rig camera: the final camera height is pinned while x follows.
TEST_F(CameraFramingTest, HeightLockPinsTheRigCameraAtTheFinalStageOnly) {
  for (bool locked : {true, false}) {
    SCOPED_TRACE(locked ? "locked" : "free");
    engine::Object* target = Create("Target");
    target->SetPosition({3, 7, 0});
    engine::Object* vcamObj = Create("VCam");
    auto* vcam = vcamObj->AddComponent<camrig::VirtualCamera>();
    vcam->SetFollow(target);
    vcam->followOffset = {0, 0, -10};
    auto* lock = vcamObj->AddComponent<CustomLockCameraY>();
    lock->m_YPosition = 2;
    lock->SetEnabled(locked);
    engine::Object* rigCam = Create("RigCamera");
    rigCam->AddComponent<camrig::RigCameraDriver>();
    Frames(2);
    EXPECT_FLOAT_EQ(rigCam->position().x, 3);
    EXPECT_FLOAT_EQ(rigCam->position().y, locked ? 2 : 7);
    EXPECT_FLOAT_EQ(vcam->state().rawPosition.y, locked ? 2 : 7);
    E().Destroy(target);
    E().Destroy(vcamObj);
    E().Destroy(rigCam);
    Frames(1);
  }
}

}  // namespace
