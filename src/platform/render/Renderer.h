#pragma once
// The rendering subsystem: after LateUpdate it draws the frame through its
// backend: the main camera's sky, the key light's shadow map (the first
// directional light, fitted around the lit meshes), the meshes (lit by that
// light and a sky/ground ambient, tinted toward the horizon haze with depth),
// sprites, lines and particles, then the overlays (the UI) in screen pixels.
// The quality setting decides the shadow map and how dense effects are.
// Without a backend (headless) it draws nothing.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Subsystem.h"
#include "platform/render/Lighting.h"
#include "platform/render/RenderBackend.h"

namespace render {

// Something drawn over the world in screen pixels, after it (the UI).
class Overlay {
 public:
  virtual ~Overlay() = default;
  // Called once a frame with the view already set to pixels (origin bottom-left).
  virtual void DrawOverlay(RenderBackend& backend) = 0;
};

class Renderer : public engine::Subsystem {
 public:
  // `backend` may be null: headless, nothing is drawn.
  explicit Renderer(std::unique_ptr<RenderBackend> backend = nullptr);
  ~Renderer() override;
  // The live renderer (the most recently created), or null.
  static Renderer* Get();

  // Draws the frame.
  void Render() override;

  bool headless() const { return !backend_; }
  RenderBackend* backend() const { return backend_.get(); }
  void AddOverlay(Overlay* overlay);
  void RemoveOverlay(Overlay* overlay);
  // Number of frames drawn so far.
  int framesDrawn() const { return framesDrawn_; }
  // Writes the last drawn frame as a PNG; false (one log line) without a
  // picture or when the file cannot be written.
  bool SaveScreenshot(const std::string& path);
  // The last drawn frame (RGBA, top row first); false without a picture.
  bool ReadFrame(int& width, int& height, std::vector<std::uint8_t>& rgba) {
    return backend_ && backend_->ReadPixels(width, height, rgba);
  }

  // What is drawn from the next frame on (default high).
  void SetQuality(Quality quality) {
    quality_ = quality;
    SetCurrentQuality(quality);
  }
  Quality quality() const { return quality_; }

  // The sky colours behind the main camera's view: its background colours as
  // zenith and horizon, and a far land from the horizon and the key light's
  // ground bounce. Equal colours give a flat sky of that colour.
  static SkyColors SkyFor(const engine::Color& top, const engine::Color& bottom, const engine::Color& groundAmbient);

 private:
  Quality quality_ = Quality::High;
  std::unique_ptr<RenderBackend> backend_;
  std::vector<Overlay*> overlays_;
  int framesDrawn_ = 0;
};

}  // namespace render
