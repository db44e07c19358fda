#pragma once
// What the renderer needs of a graphics API: clear to a gradient, draw triangle
// lists with a texture and colour, lit or not, and read the picture back. The
// OpenGL backend implements it on a window; headless runs have no backend.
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
};

struct DrawView {
  engine::Mat4 viewProjection;
  engine::Vec3 cameraPosition;
  engine::Vec3 lightDirection{0, -1, 0};
  engine::Color lightColor = engine::Color::White();
  engine::Color ambient{0.4f, 0.4f, 0.45f, 1};
};

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  // Starts a frame of the given pixel size, cleared to a vertical gradient.
  virtual void BeginFrame(int width, int height, engine::Color top, engine::Color bottom) = 0;
  // Sets the view for the following draws.
  virtual void SetView(const DrawView& view) = 0;
  virtual void Draw(const DrawItem& item) = 0;
  // Finishes the frame (the picture stays readable until the next BeginFrame).
  virtual void EndFrame() = 0;
  // The last finished picture as RGBA8, top row first; false when unavailable.
  virtual bool ReadPixels(int& width, int& height, std::vector<std::uint8_t>& rgba) = 0;
};

}  // namespace render
