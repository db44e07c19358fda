#pragma once
// The size of the drawing surface in pixels. Cameras take their aspect from it.
// Without a window (headless) it is kDefaultWidth x kDefaultHeight, a landscape
// desktop window; the window sets it when it opens and on every resize.
// Each engine has its own size (a service, see engine/Services.h).
namespace render {

class Screen {
 public:
  static constexpr int kDefaultWidth = 1280;
  static constexpr int kDefaultHeight = 720;

  // Width in pixels.
  static int width();
  // Height in pixels.
  static int height();
  // width / height.
  static float aspect();
  // Both at once (one look at the engine's size).
  struct Pixels {
    int width, height;
  };
  static Pixels size();
  // Sets the size (window opened or resized; tests). Sizes below 1 become 1.
  static void SetSize(int width, int height);
  // Back to the headless default.
  static void Reset() { SetSize(kDefaultWidth, kDefaultHeight); }
};

}  // namespace render
