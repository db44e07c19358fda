// The real window and its GL backend (run under a virtual X server by CTest):
// the window sets the screen size, a resize changes a camera's aspect, and a
// drawn frame reads back with the scene in it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include <SDL.h>

#include "platform/render/GLBackend.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Window.h"
#include "support/RenderFixture.h"

using engine::Vec3;
using namespace render;

namespace {

class WindowTest : public testing_support::RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (CTest runs this under xvfb-run)";
    std::string error;
    window = Window::Open("window test", 640, 480, error);
    ASSERT_TRUE(window) << error;
  }
  void TearDown() override {
    RenderFixture::TearDown();
    window.reset();
  }
  std::unique_ptr<Window> window;
};

TEST_F(WindowTest, ResizeUpdatesScreenAndCameraAspect) {
  EXPECT_EQ(Screen::width(), 640);
  EXPECT_EQ(Screen::height(), 480);
  Camera* cam = MakeCamera(true, {0, 0, -10});
  EXPECT_FLOAT_EQ(cam->aspect(), 640.0f / 480.0f);
  window->Resize(800, 400);
  bool resized = false;
  // The window manager answers asynchronously; bounded to two seconds.
  for (int i = 0; i < 200 && !resized; ++i) {
    for (const WindowEvent& e : window->PollEvents()) resized |= e.type == WindowEventType::Resized;
    if (!resized) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(resized);
  EXPECT_EQ(Screen::width(), 800);
  EXPECT_EQ(Screen::height(), 400);
  EXPECT_FLOAT_EQ(cam->aspect(), 2.0f);
}

TEST_F(WindowTest, LosingFocusOrMinimisingIsBackgroundAndComingBackIsForeground) {
  SDL_Window* sdlWindow = SDL_GL_GetCurrentWindow();
  ASSERT_TRUE(sdlWindow);
  window->PollEvents();  // whatever the window manager said at opening
  for (Uint8 what : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_MOVED,
                     SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_FOCUS_GAINED}) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(sdlWindow);
    e.window.event = what;
    SDL_PushEvent(&e);
  }
  std::vector<WindowEventType> seen;
  for (const WindowEvent& e : window->PollEvents()) seen.push_back(e.type);
  EXPECT_EQ(seen, (std::vector<WindowEventType>{WindowEventType::Background, WindowEventType::Background,
                                                WindowEventType::Foreground, WindowEventType::Foreground}))
      << "a move is neither";
}

TEST_F(WindowTest, DrawnFrameReadsBackWithTheScene) {
  std::string error;
  auto backend = GLBackend::Create(*window, error);
  ASSERT_TRUE(backend) << error;
  Renderer renderer(std::move(backend));
  E().AddSubsystem(&renderer);
  Camera* cam = MakeCamera(true, {0, 0, -10});
  cam->backgroundTop = cam->backgroundBottom = {0, 0, 1, 1};
  auto* box = Create("Box")->AddComponent<MeshRenderer>();
  box->material = Material::Create("red", {1, 0, 0, 1});
  box->material->lit = false;
  Frames(1);
  E().RemoveSubsystem(&renderer);
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgba;
  ASSERT_TRUE(renderer.backend()->ReadPixels(w, h, rgba));
  ASSERT_EQ(w, Screen::width());
  auto at = [&](int x, int y) { return &rgba[(std::size_t(y) * w + x) * 4]; };
  EXPECT_GT(at(w / 2, h / 2)[0], 240);  // the unit box in the middle
  EXPECT_LT(at(w / 2, h / 2)[2], 20);
  EXPECT_GT(at(5, 5)[2], 240);  // the background in the corner
  EXPECT_LT(at(5, 5)[0], 20);
}

// A box floating over a floor, lit from the upper left and seen from straight
// above: its shadow falls to the right of it. (A light square to the world's
// axes once pushed the shadow lookups off the map: no shadow at all.) At high quality that spot is
// darker than the open floor on the left; without shadows both match, and the
// open floor looks the same at both levels (no surface shadows itself).
TEST_F(WindowTest, TheKeyLightsShadowDarkensTheFloorOnlyWithShadowsOn) {
  std::string error;
  auto backend = GLBackend::Create(*window, error);
  ASSERT_TRUE(backend) << error;
  Renderer renderer(std::move(backend));
  E().AddSubsystem(&renderer);
  Camera* cam = MakeCamera(true, {0, 10, 0}, engine::Quat::Euler({90, 0, 0}));
  cam->orthographicSize = 5;
  Create("Floor")->AddComponent<MeshRenderer>()->mesh = PrimitiveType::Plane;
  Create("Box")->AddComponent<MeshRenderer>()->object().SetPosition({0, 2, 0});
  engine::Object* sun = Create("Light");
  sun->AddComponent<Light>();
  sun->SetEulerAngles({45, 90, 0});  // shining down and toward +x
  ASSERT_NEAR(sun->forward().x, 0.7071f, 1e-3f);
  ASSERT_NEAR(sun->forward().y, -0.7071f, 1e-3f);

  // Brightness of the floor at world (x, 0, 0), from the picture just drawn.
  auto floorAt = [&](float x) {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    EXPECT_TRUE(renderer.backend()->ReadPixels(w, h, rgba));
    const Vec3 p = cam->WorldToScreenPoint({x, 0, 0});
    const std::size_t i = (std::size_t(h - 1 - int(p.y)) * w + std::size_t(p.x)) * 4;
    return int(rgba.at(i)) + rgba.at(i + 1) + rgba.at(i + 2);
  };
  renderer.SetQuality(Quality::High);
  Frames(1);
  const int shadowedHigh = floorAt(2), openHigh = floorAt(-2);
  renderer.SetQuality(Quality::Low);
  Frames(1);
  const int shadowedLow = floorAt(2), openLow = floorAt(-2);
  E().RemoveSubsystem(&renderer);

  EXPECT_LT(shadowedHigh, openHigh - 60) << "no shadow under the box";
  EXPECT_NEAR(shadowedLow, openLow, 6) << "a shadow without shadows";
  EXPECT_NEAR(openHigh, openLow, 6) << "the open floor shadows itself";
}

}  // namespace
