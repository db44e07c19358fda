// Cameras: screen <-> world conversion for both kinds, rays, aspect and resize,
// main-camera lookup.
#include <gtest/gtest.h>

#include <cmath>

#include "support/RenderFixture.h"

using engine::Quat;
using engine::Vec3;
using render::Camera;
using render::Screen;

namespace {

void ExpectNear(Vec3 a, Vec3 b, float tol = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

class CameraTest : public testing_support::RenderFixture {};

TEST_F(CameraTest, ScreenToWorldPointMatchesTheViewGeometry) {
  const float aspect = 1280.0f / 720.0f;
  const float tan30 = std::tan(30.0f * engine::kDeg2Rad);
  struct Row {
    const char* why;
    bool ortho;
    Vec3 camPos;
    Quat camRot;
    Vec3 screen;  // pixels + depth
    Vec3 world;   // expected, from the view's size
  };
  const Row rows[] = {
      {"ortho centre sits on the axis at the depth", true, {0, 0, -10}, {}, {640, 360, 4}, {0, 0, -6}},
      {"ortho top-right corner is size*aspect by size", true, {0, 0, -10}, {}, {1280, 720, 1}, {5 * aspect, 5, -9}},
      {"ortho ignores depth for x and y", true, {2, 1, 0}, {}, {0, 0, 50}, {2 - 5 * aspect, 1 - 5, 50}},
      {"perspective centre is straight ahead", false, {0, 0, 0}, {}, {640, 360, 7}, {0, 0, 7}},
      {"perspective right edge widens with depth", false, {0, 0, 0}, {}, {1280, 360, 10}, {10 * tan30 * aspect, 0, 10}},
      {"perspective top edge at fov/2", false, {0, 0, 0}, {}, {640, 720, 2}, {0, 2 * tan30, 2}},
      {"a camera turned to +x looks along +x", false, {1, 2, 3}, Quat::Euler(0, 90, 0), {640, 360, 5}, {6, 2, 3}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    Camera* c = MakeCamera(r.ortho, r.camPos, r.camRot);
    ExpectNear(c->ScreenToWorldPoint(r.screen), r.world);
    // And back: the world point lands on the same pixel at the same depth.
    ExpectNear(c->WorldToScreenPoint(r.world), r.screen, 2e-2f);
    E().Destroy(&c->object());
    Frames(1);
  }
}

TEST_F(CameraTest, RaysPassThroughTheScreenPoint) {
  for (bool ortho : {false, true}) {
    SCOPED_TRACE(ortho ? "orthographic" : "perspective");
    Camera* c = MakeCamera(ortho, {0, 3, -10}, Quat::Euler(15, -20, 0));
    const engine::Vec2 px{200, 500};
    const engine::Ray ray = c->ScreenPointToRay(px);
    EXPECT_NEAR(ray.direction.Length(), 1.0f, 1e-4f);
    ExpectNear(ray.origin, c->ScreenToWorldPoint({px.x, px.y, c->nearClipPlane}));
    // The point at depth 12 on that pixel lies on the ray.
    const Vec3 far = c->ScreenToWorldPoint({px.x, px.y, 12});
    const Vec3 along = ray.GetPoint(Distance(ray.origin, far));
    ExpectNear(along, far, 1e-2f);
    if (ortho) ExpectNear(ray.direction, c->object().forward());
    E().Destroy(&c->object());
    Frames(1);
  }
}

TEST_F(CameraTest, AspectFollowsTheScreenUntilFixed) {
  Camera* c = MakeCamera(true, {0, 0, -10});
  EXPECT_FLOAT_EQ(c->aspect(), 1280.0f / 720.0f);
  const float rightBefore = c->ScreenToWorldPoint({float(Screen::width()), 360, 1}).x;

  Screen::SetSize(720, 1280);  // the window turned to portrait
  EXPECT_FLOAT_EQ(c->aspect(), 720.0f / 1280.0f);
  const float rightAfter = c->ScreenToWorldPoint({float(Screen::width()), 640, 1}).x;
  EXPECT_NEAR(rightAfter, 5 * 720.0f / 1280.0f, 1e-4f);
  EXPECT_LT(rightAfter, rightBefore);

  c->SetAspect(2);
  EXPECT_FLOAT_EQ(c->aspect(), 2);
  Screen::SetSize(1000, 1000);
  EXPECT_FLOAT_EQ(c->aspect(), 2);
  c->ResetAspect();
  EXPECT_FLOAT_EQ(c->aspect(), 1);
}

TEST_F(CameraTest, MainCameraPrefersTheTaggedEnabledOne) {
  EXPECT_EQ(Camera::main(), nullptr);
  engine::Object* plain = Create("Plain");
  auto* first = plain->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), first);  // untagged fallback
  Camera* tagged = MakeCamera(false, {});
  EXPECT_EQ(Camera::main(), tagged);
  tagged->SetEnabled(false);
  EXPECT_EQ(Camera::main(), first);
  plain->SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
}

}  // namespace
