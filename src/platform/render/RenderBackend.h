#pragma once
// What the renderer needs of a graphics API: clear to a gradient, draw triangle
// lists with a texture and colour, lit or not, shadowed by the key light's depth
// map when one was drawn, and read the picture back. The OpenGL backend
// implements it on a window; headless runs have no backend.
#include <cstdint>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"

namespace render {

struct DrawItem {
  const std::vector<Vertex>* vertices = nullptr;  // triangle list
  engine::Mat4 model;
  const Texture* texture = nullptr;  // null: white
  engine::Color color = engine::Color::White();
  engine::Vec2 uvOffset;
  engine::Vec2 uvScale{1, 1};
  bool lit = true;
  bool depthTest = true;
  // Additive blending (glowing particles) instead of alpha blending.
  bool additive = false;
  // The vertex list lives, unchanged, as long as the program (a built-in
  // shape): the backend may keep its own copy instead of sending it each time.
  bool stableVertices = false;
};

// The key light's depth map, drawn before the view: casters seen from the light.
struct ShadowPass {
  engine::Mat4 lightViewProjection;  // world to the map's clip space
  int size = 1024;                   // texels per side
};

struct DrawView {
  engine::Mat4 viewProjection;
  engine::Vec3 cameraPosition;
  engine::Vec3 lightDirection{0, -1, 0};
  engine::Color lightColor = engine::Color::White();
  // Hemisphere ambient: `ambient` from the sky reaches surfaces facing up,
  // `groundAmbient` (light bounced off the ground) those facing down.
  engine::Color ambient{0.4f, 0.4f, 0.45f, 1};
  engine::Color groundAmbient{0.4f, 0.4f, 0.45f, 1};
  // Depth tint: lit surfaces farther than `fogStart` from the camera blend
  // toward `fogColor`, by up to `fogAmount` at `fogEnd`. fogEnd <= fogStart: none.
  engine::Color fogColor = engine::Color::White();
  float fogStart = 0, fogEnd = 0, fogAmount = 0;
  // Shadows from the depth map of the last shadow pass (same matrix), with
  // `shadowTaps` filtered samples; 0 taps: unshadowed. `shadowStrength` is how
  // much of the key light a shadow takes away (the ambient stays).
  int shadowTaps = 0;
  engine::Mat4 shadowMatrix;
  float shadowStrength = 0.7f;
};

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  // Starts a frame of the given pixel size, cleared to a vertical gradient.
  virtual void BeginFrame(int width, int height, engine::Color top, engine::Color bottom) = 0;
  // Sets the view for the following draws.
  virtual void SetView(const DrawView& view) = 0;
  virtual void Draw(const DrawItem& item) = 0;
  // The shadow pass, between BeginFrame and the view: false when the backend
  // draws no shadows (then no casters are sent and views keep 0 taps).
  virtual bool BeginShadowPass(const ShadowPass&) { return false; }
  virtual void DrawShadowCaster(const DrawItem&) {}
  virtual void EndShadowPass() {}
  // Finishes the frame (the picture stays readable until the next BeginFrame).
  virtual void EndFrame() = 0;
  // The last finished picture as RGBA8, top row first; false when unavailable.
  virtual bool ReadPixels(int& width, int& height, std::vector<std::uint8_t>& rgba) = 0;
};

}  // namespace render
