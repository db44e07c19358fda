// The real window and its GL backend (run under a virtual X server by CTest):
// the window sets the screen size, a resize changes a camera's aspect, and a
// drawn frame reads back with the scene in it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include <SDL.h>

#include "platform/render/GLBackend.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Window.h"
#include "support/RenderFixture.h"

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
  for (Uint8 what : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_MOVED, SDL_WINDOWEVENT_RESTORED,
                     SDL_WINDOWEVENT_FOCUS_GAINED}) {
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
  EXPECT_GT(at(5, 5)[2], 240);          // the background in the corner
  EXPECT_LT(at(5, 5)[0], 20);
}

}  // namespace
