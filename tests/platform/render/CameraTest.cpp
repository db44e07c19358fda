// Cameras: screen <-> world conversion for both kinds, rays, aspect and resize,
// main-camera lookup and how it follows changes of the hierarchy.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "support/RenderFixture.h"

using engine::Quat;
using engine::Vec3;
using render::Camera;
using render::Screen;

namespace {

// Compares axis by axis, so the tolerance bounds each coordinate and not the distance. The default
// suits world units; callers pass a wider one where pixels or longer sums are compared.
void ExpectNear(Vec3 a, Vec3 b, float tol = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

class CameraTest : public testing_support::RenderFixture {};

TEST_F(CameraTest, ScreenToWorldPointMatchesTheViewGeometry) {
  const float aspect = 1280.0f / 720.0f;
  // Half of a 60 degree vertical field of view, which the perspective rows expect of a new camera.
  const float tan30 = std::tan(30.0f * engine::kDeg2Rad);
  struct Row {
    const char* why;
    bool ortho;
    Vec3 camPos;
    Quat camRot;
    Vec3 screen;  // pixels + depth
    Vec3 world;   // expected, from the view's size
  };
  // Pixel (0, 0) is the bottom left corner and depth counts from the camera along its view: from z
  // = -10, depth 4 gives -6. The orthographic rows expect a half height of 5, so a half width of 5
  // * 1.778 = 8.89 at every depth. In perspective the half width grows with depth: at 10 it is 10
  // * 0.577 * 1.778 = 10.26.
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
    // Destroying takes effect in a later pass, so a frame runs before the next row makes its
    // camera.
    E().Destroy(&c->object());
    Frames(1);
  }
}

// One camera whose field of view and screen change between conversions: each
// conversion follows the values of its moment.
TEST_F(CameraTest, ScreenToWorldPointFollowsTheFieldOfViewAndTheScreenOfItsMoment) {
  Camera* c = MakeCamera(false, {0, 0, 0}, {});
  struct Row {
    float fov;
    int width, height;
  };
  // The first steps change either the angle or the screen, the last one both, so a value kept from
  // an earlier row would show. At 90 degrees the tangent is 1: the corner at depth 10 lies at x =
  // 17.78 on the wide screen and 5.625 on the tall one.
  const Row rows[] = {{60, 1280, 720}, {90, 1280, 720}, {90, 720, 1280}, {30, 720, 1280}, {60, 1280, 720}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.fov);
    c->fieldOfView = r.fov;
    render::Screen::SetSize(r.width, r.height);
    const float t = std::tan(r.fov * 0.5f * engine::kDeg2Rad), aspect = float(r.width) / float(r.height);
    ExpectNear(c->ScreenToWorldPoint({float(r.width), float(r.height), 10}), {10 * t * aspect, 10 * t, 10}, 1e-3f);
  }
  // The size belongs to the static Screen and not to the camera, so it is put back here.
  render::Screen::Reset();
}

TEST_F(CameraTest, RaysPassThroughTheScreenPoint) {
  for (bool ortho : {false, true}) {
    SCOPED_TRACE(ortho ? "orthographic" : "perspective");
    Camera* c = MakeCamera(ortho, {0, 3, -10}, Quat::Euler(15, -20, 0));
    // Off the centre on both axes, so a swapped or mirrored axis would show.
    const engine::Vec2 px{200, 500};
    const engine::Ray ray = c->ScreenPointToRay(px);
    EXPECT_NEAR(ray.direction.Length(), 1.0f, 1e-4f);
    // The ray starts on the near plane, not at the camera's position.
    ExpectNear(ray.origin, c->ScreenToWorldPoint({px.x, px.y, c->nearClipPlane}));
    // The point at depth 12 on that pixel lies on the ray.
    const Vec3 far = c->ScreenToWorldPoint({px.x, px.y, 12});
    // In perspective, depth 12 is not the length along a slanted ray, so the true distance is
    // measured. GetPoint reaches the point only because the direction has unit length, as checked
    // above.
    const Vec3 along = ray.GetPoint(Distance(ray.origin, far));
    ExpectNear(along, far, 1e-2f);
    // Orthographic rays are parallel, so any pixel gives the camera's forward direction;
    // perspective rays fan out.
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
  // The right edge shrinks from 5 * 1.778 = 8.89 to 5 * 0.5625 = 2.81, as the height of the view
  // stays and the width follows the aspect.
  const float rightAfter = c->ScreenToWorldPoint({float(Screen::width()), 640, 1}).x;
  EXPECT_NEAR(rightAfter, 5 * 720.0f / 1280.0f, 1e-4f);
  EXPECT_LT(rightAfter, rightBefore);

  c->SetAspect(2);
  EXPECT_FLOAT_EQ(c->aspect(), 2);
  Screen::SetSize(1000, 1000);
  EXPECT_FLOAT_EQ(c->aspect(), 2);
  // Gives up the fixed value, and the aspect follows the screen again: 1000 / 1000 = 1.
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
  // The tagged camera is still disabled, so with this object inactive no camera is left to choose.
  plain->SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
}

// The main camera is remembered between changes of the hierarchy; each change
// below happens after the answer was asked for once, and the next answer must
// follow it.
TEST_F(CameraTest, MainCameraFollowsEveryChangeAfterItWasAsked) {
  struct Scene {
    Camera* plain;   // untagged, made first
    Camera* tagged;  // tagged "MainCamera"
    // Parent of the tagged camera, so a row can switch that camera off from above.
    engine::Object* holder;
  };
  struct Row {
    const char* why;
    std::function<Camera*(engine::Engine&, Scene&)> change;  // returns the camera expected afterwards
  };
  const Row rows[] = {
      {"the tagged camera loses its tag",
       [](engine::Engine&, Scene& s) {
         s.tagged->object().SetTag("Untagged");
         return s.plain;
       }},
      {"the plain camera is tagged too and comes first",
       [](engine::Engine&, Scene& s) {
         // With two tagged cameras the earlier in scene order wins.
         s.plain->object().SetTag("MainCamera");
         return s.plain;
       }},
      {"the tagged camera's component is removed (before the destroy pass)",
       [](engine::Engine& e, Scene& s) {
         // No frame runs here, so the lookup has to pass over a component that is already marked
         // for destruction.
         e.Destroy(s.tagged);
         return s.plain;
       }},
      {"the tagged camera's object is destroyed",
       [](engine::Engine& e, Scene& s) {
         e.Destroy(&s.tagged->object());
         e.RunFrames(1);
         return s.plain;
       }},
      {"the tagged camera's parent is deactivated",
       [](engine::Engine&, Scene& s) {
         s.holder->SetActive(false);
         return s.plain;
       }},
      {"the tagged camera is disabled",
       [](engine::Engine&, Scene& s) {
         s.tagged->SetEnabled(false);
         return s.plain;
       }},
      {"the tagged camera moves out from under a deactivated parent",
       [](engine::Engine&, Scene& s) {
         s.holder->SetActive(false);
         // Asking in between makes the plain camera the remembered answer, which the move to the
         // root must then replace.
         EXPECT_EQ(Camera::main(), s.plain);
         s.tagged->object().SetParent(nullptr, true);
         return s.tagged;
       }},
      {"a tagged camera made earlier in the scene order is added",
       [](engine::Engine& e, Scene& s) {
         // Made last, but as a child of the plain object it comes before the holder's child: the
         // order follows the hierarchy, not the time of creation.
         engine::Object* o = e.CreateObject("Earlier", &s.plain->object());
         o->SetTag("MainCamera");
         return o->AddComponent<Camera>();
       }},
      {"every camera is gone",
       [](engine::Engine& e, Scene& s) {
         e.Destroy(&s.plain->object());
         e.Destroy(s.holder);
         e.RunFrames(1);
         return static_cast<Camera*>(nullptr);
       }},
      {"the scene is replaced by one without cameras",
       [](engine::Engine& e, Scene&) {
         engine::Engine::RegisterScene("CameraTest Empty", [](engine::Scene&) {});
         e.LoadSceneAsync("CameraTest Empty");
         // The requested scene takes over during this frame, and both old cameras go with the old
         // scene.
         e.RunFrames(1);
         return static_cast<Camera*>(nullptr);
       }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    // The old engine must be gone before the next one is built; assigning directly would let the
    // two overlap for a moment.
    engine_.reset();
    engine_ = std::make_unique<engine::Engine>(Config());
    Scene s;
    // Made before the holder, which the rows that depend on scene order rely on.
    s.plain = Create("Plain")->AddComponent<Camera>();
    s.holder = Create("Holder");
    engine::Object* o = Create("Tagged", s.holder);
    o->SetTag("MainCamera");
    s.tagged = o->AddComponent<Camera>();
    ASSERT_EQ(Camera::main(), s.tagged);
    Camera* expected = r.change(E(), s);
    EXPECT_EQ(Camera::main(), expected);
    // Asked again with nothing changed, the answer stands.
    EXPECT_EQ(Camera::main(), expected);
  }
}

// Each engine has its own main camera: a second engine's answer is its own, and
// the first engine's comes back once the second is gone.
TEST_F(CameraTest, MainCameraIsEachEnginesOwn) {
  Camera* mine = MakeCamera(false, {});
  ASSERT_EQ(Camera::main(), mine);
  {
    // While this engine lives, the static lookup answers for it, so the first engine's camera is
    // not found. The end of the block destroys it and the lookup returns to the first engine.
    engine::Engine other{engine::EngineConfig{}};
    EXPECT_EQ(Camera::main(), nullptr);
    engine::Object* o = other.CreateObject("Other camera");
    Camera* theirs = o->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), theirs);
  }
  EXPECT_EQ(Camera::main(), mine);
}

}  // namespace
